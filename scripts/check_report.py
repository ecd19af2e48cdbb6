"""How the project's checks end: each fault on a line of its own, then the count, and the
exit status 1 when there is any."""


def report(check, faults):
    for fault in faults:
        print(fault)
    print(f"{check}: {len(faults)} faults")
    return 1 if faults else 0
