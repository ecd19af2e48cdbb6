#!/usr/bin/env python3
"""Fails when a test of the build has no time limit: a test that waits forever must fail by
its limit rather than stall the run. Reads the tests as ctest lists them.

usage: timeouts_test.py <ctest> <build folder>
"""
import json
import subprocess
import sys


def tests_without_timeout(listing):
    """Names of the tests in ctest's JSON listing that have no positive TIMEOUT."""
    missing = []
    for test in listing.get("tests", []):
        timeout = next((p["value"] for p in test.get("properties", [])
                        if p["name"] == "TIMEOUT"), 0)
        if not timeout or float(timeout) <= 0:
            missing.append(test["name"])
    return missing


def main():
    ctest, build = sys.argv[1], sys.argv[2]
    listing = json.loads(subprocess.run([ctest, "--test-dir", build, "--show-only=json-v1"],
                                        check=True, capture_output=True, text=True).stdout)
    if not listing.get("tests"):
        print("ctest lists no test")
        return 1
    missing = tests_without_timeout(listing)
    for name in missing:
        print(f"{name}: no TIMEOUT")
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
