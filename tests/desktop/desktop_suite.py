#!/usr/bin/env python3
"""Drives the Composer and the Animator, installed from a build, on an X server with a
window manager, as a user does: keys and clicks through the X server (xdotool), what the programs show read back from
the X server (window maps, titles, property changes) and the processes' own CPU time.

Offscreen runs cannot show what only the window system does: a title rewritten in a loop, a
modal box that is never mapped, a window manager so busy that it holds the pointer. Each
scenario starts the programs of an installed tree (ctest's desktop_install puts the build
there with `cmake --install`, as users get the programs) with their own settings and checks
one of those.

    desktop_suite.py --installed PREFIX SCENARIO
    desktop_suite.py --installed PREFIX --list

Needs DISPLAY (tests/desktop/with_desktop.sh starts Xvfb and openbox), xdotool, xprop,
ImageMagick and strace.
"""

import argparse
import ctypes
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from contextlib import contextmanager

COMMAND_TIMEOUT = 20  # seconds for one X command: a starved window manager can hang them
# Seconds for ImageMagick to draw a fixture: the animation takes about 1.5 s of CPU, which on
# a machine whose every core is taken stretches to tens of seconds.
DRAW_TIMEOUT = 180
LEFT_OPEN = 10  # seconds programs stay open side by side before the user turns to them
# The longest waits for what the programs show. A program built with the sanitizers, on a
# machine busy with other builds, can take many times as long as on a quiet one; the waits
# end as soon as the awaited thing is there, so a generous bound costs a passing run nothing.
START_TIMEOUT = 90  # seconds for a program's main window
SHOW_TIMEOUT = 30  # seconds for a box, a menu, a title or a picture to change
IDLE_SECONDS = 20  # how long the idle programs are watched
# An idle program runs no idle pass and makes no file-system call: both are counted, which a
# busy machine cannot change. Its CPU time is bounded too, generously: on a machine whose
# every core is taken, the little an idle program does (an X event answered) costs more.
IDLE_SHARE = 0.01  # the share of a core an idle program may use
# The system calls an idle program may make in the whole time it is watched: a clock that
# wakes it every half second makes as many; answering the X server now and then, a few. Threads
# that end in that time (a thread pool's idle threads expire) are not counted: they end
# work done before.
IDLE_CALLS = 40
# System calls that look at or open files and folders by name.
FILE_CALLS = {"open", "openat", "openat2", "creat", "stat", "lstat", "newfstatat", "statx",
              "access", "faccessat", "faccessat2", "readlink", "readlinkat", "getdents64",
              "mkdir", "mkdirat", "unlink", "unlinkat", "rename", "renameat", "renameat2",
              "chdir", "truncate", "utimensat", "inotify_add_watch"}
ASKING_SHARE = 0.02  # the share of a core a program waiting for an answer may use
SETTLED_SHARE = 0.02  # below this share of a core in each of two seconds, a start is over
# ImageMagick's tools run one thread each: on a machine with every core taken by other work,
# an OpenMP team whose threads wait for each other only adds to the load.
TOOL_ENV = dict(os.environ, MAGICK_THREAD_LIMIT="1", OMP_NUM_THREADS="1")

# How many times those shares a program may use (--cpu-scale): the sanitized programs do the
# same work at several times the cost.
cpu_scale = 1.0


class Failure(Exception):
    pass


def x(*args, check=True, timeout=COMMAND_TIMEOUT):
    """Runs an X tool and returns what it printed."""
    try:
        done = subprocess.run(args, capture_output=True, text=True, timeout=timeout,
                              env=TOOL_ENV)
    except subprocess.TimeoutExpired:
        raise Failure(f"{' '.join(args)} hung for {timeout} s") from None
    if check and done.returncode != 0:
        raise Failure(f"{' '.join(args)} failed: {done.stderr.strip()}")
    return done.stdout


def wait_for(what, probe, timeout=SHOW_TIMEOUT):
    """Polls `probe` until it returns something true; fails naming `what`."""
    end = time.monotonic() + timeout
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() > end:
            raise Failure(f"waited {timeout:.0f} s for {what}")
        time.sleep(0.1)


def visible_windows(pid):
    """The ids of the viewable top-level windows of process `pid`."""
    out = x("xdotool", "search", "--onlyvisible", "--pid", str(pid), check=False)
    return [int(w) for w in out.split()]


def title(window):
    return x("xdotool", "getwindowname", str(window)).strip()


def geometry(window):
    out = x("xdotool", "getwindowgeometry", "--shell", str(window))
    values = dict(line.split("=", 1) for line in out.split())
    return tuple(int(values[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))


def keys(window, *sequence):
    """Makes `window` the active window and types `sequence` through the X server."""
    x("xdotool", "windowactivate", "--sync", str(window))
    for key in sequence:
        x("xdotool", "key", "--clearmodifiers", key)
        time.sleep(0.15)


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def wait_settled(programs, what, timeout=START_TIMEOUT):
    """Waits until the programs have finished what they were doing (starting, opening a box):
    each used less than SETTLED_SHARE of a core in each of two seconds running. On a busy machine, or
    built with the sanitizers, a program can still be painting its first window seconds after
    it is mapped; what it uses then is no idle work."""
    end = time.monotonic() + timeout
    quiet = 0
    while quiet < 2:
        before = [cpu_seconds(p.pid) for p in programs]
        time.sleep(1)
        used = [cpu_seconds(p.pid) - b for p, b in zip(programs, before)]
        quiet = quiet + 1 if max(used) < SETTLED_SHARE * cpu_scale else 0
        if time.monotonic() > end:
            raise Failure(f"{what} kept using CPU for {timeout} s: "
                          + ", ".join(f"{u:.2f} s" for u in used) + " in the last second")


def allow_tracing():
    """Lets strace attach to the program about to start (run in the child before it starts the
    program, and kept by it): where the kernel lets a process trace only its own descendants
    (Yama's ptrace_scope 1), any process of the user may trace it. Elsewhere it changes
    nothing."""
    libc = ctypes.CDLL(None, use_errno=True)
    PR_SET_PTRACER, PR_SET_PTRACER_ANY = 0x59616D61, ctypes.c_ulong(-1)
    libc.prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0)


class Program:
    """One started program and its main window."""

    def __init__(self, session, binary, args, title_part):
        self.title_part = title_part
        self.process = subprocess.Popen(
            [binary, *args], cwd=session.folder, env=session.env,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, preexec_fn=allow_tracing)
        session.programs.append(self)
        self.window = wait_for(f"the window of {os.path.basename(binary)}", self._main_window,
                               START_TIMEOUT)

    @property
    def pid(self):
        return self.process.pid

    def _main_window(self):
        if self.process.poll() is not None:
            raise Failure(f"the program ended with code {self.process.returncode}")
        for window in visible_windows(self.pid):
            if self.title_part in title(window):
                return window
        return None

    def title(self):
        return title(self.window)

    def wait_title(self, what, test, timeout=SHOW_TIMEOUT):
        return wait_for(f"{what} (title now {self.title()!r})", lambda: test(self.title()),
                        timeout)

    def wait_box(self, what, least=(50, 30)):
        """The modal box the program has just opened: mapped, viewable, on the screen and at
        least `least` (width, height) pixels large."""
        def box():
            others = [w for w in visible_windows(self.pid) if w != self.window]
            return others[0] if others else None
        window = wait_for(f"{what} to be shown on the screen", box)
        left, top, width, height = geometry(window)
        if width < least[0] or height < least[1] or left + width <= 0 or top + height <= 0:
            raise Failure(f"{what} is mapped but not on the screen: {width}x{height}+{left}+{top}")
        return window

    def menu(self, letter, item):
        """Chooses `item` in the menu of Alt+`letter` once the menu is on the screen: on a busy
        machine a key typed before the menu is mapped goes to the window instead."""
        self.wait_no_box("the menu chosen before")
        x("xdotool", "windowactivate", "--sync", str(self.window))
        x("xdotool", "key", "--clearmodifiers", f"alt+{letter}")
        wait_for(f"the menu of Alt+{letter.upper()}",
                 lambda: [w for w in visible_windows(self.pid) if w != self.window])
        x("xdotool", "key", "--clearmodifiers", item)
        time.sleep(0.15)

    def wait_no_box(self, what):
        wait_for(f"{what} to close",
                 lambda: [w for w in visible_windows(self.pid) if w != self.window] == [])

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()


class Session:
    """A scratch folder with pictures, private settings and the programs started in it."""

    def __init__(self, options):
        self.options = options
        self.folder = tempfile.mkdtemp(prefix="desktop-suite-")
        self.programs = []
        self.env = dict(os.environ, QT_QPA_PLATFORM="xcb", HOME=os.path.join(self.folder, "home"),
                        TRAMLIGHT_SETTINGS_ROOT=os.path.join(self.folder, "settings"))
        self.env.pop("XDG_CONFIG_HOME", None)
        os.makedirs(self.env["HOME"])

    def prepare(self):
        """Writes the files the scenarios open."""
        installed = self.options.installed
        self.composer_binary = os.path.join(installed, "bin", "Composer")
        self.animator_binary = os.path.join(installed, "bin", "Animator")
        self.picture("picture.png", "#dc3c28")
        self.picture("other.png", "#285ac8")
        self.animation("animation.gif")
        with open(os.path.join(self.folder, "damaged.png"), "wb") as damaged:
            damaged.write(b"\x89PNG\r\n\x1a\n" + b"\x00\x00\x00\x0dIHDR" + b"\xff" * 40)

    def picture(self, name, color):
        x("convert", "-size", "320x240", f"xc:{color}", "-fill", "white",
          "-draw", "ellipse 160,120 80,60 0,360", os.path.join(self.folder, name),
          timeout=DRAW_TIMEOUT)

    def animation(self, name):
        frames = []
        for n in range(6):
            frames += ["(", "-size", "160x120", "xc:#e6ebf5", "-fill", "#c81e1e", "-draw",
                       f"ellipse {30 + 20 * n},60 20,20 0,360", ")"]
        x("convert", "-delay", "10", *frames, "-loop", "0", "-colors", "16",
          os.path.join(self.folder, name), timeout=DRAW_TIMEOUT)

    def composer(self, *args):
        return Program(self, self.composer_binary, args, " - Glyphon Designer")

    def animator(self, *args):
        return Program(self, self.animator_binary, args, "Reelwright - ")

    def close(self):
        for program in reversed(self.programs):
            program.stop()
        shutil.rmtree(self.folder, ignore_errors=True)


@contextmanager
def session(options):
    s = Session(options)
    try:
        s.prepare()
        yield s
    finally:
        s.close()


def title_changes(windows, seconds):
    """How often each window's title was set during `seconds`, watched on the X server."""
    watches = [subprocess.Popen(["xprop", "-spy", "-id", str(w), "WM_NAME", "_NET_WM_NAME"],
                                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
               for w in windows]
    time.sleep(seconds)
    counts = []
    for watch in watches:
        watch.terminate()
        lines = watch.communicate()[0].splitlines()
        counts.append(max(0, len(lines) - 2))  # xprop prints both once when it starts
    return counts


class Calls:
    """What one program did in a time, read from its strace output."""

    def __init__(self, trace, start, end):
        calls = []  # (thread, name, the call)
        ended = set()
        with open(trace, errors="replace") as lines:
            for line in lines:
                fields = line.split(None, 2)  # thread, time, the call
                if len(fields) < 3 or not start <= float(fields[1]) <= end:
                    continue
                thread, call = fields[0], fields[2]
                if call.startswith(("<...", "+++", "---")) or "(" not in call:
                    continue  # a call resumed, the end of a process, a signal
                name = call.split("(", 1)[0]
                if name == "exit":
                    ended.add(thread)
                calls.append((thread, name, call))
        self.names = {}
        for thread, name, _ in calls:
            if thread not in ended:
                self.names[name] = self.names.get(name, 0) + 1
        self.total = sum(self.names.values())
        self.files = sum(1 for _, name, _ in calls if name in FILE_CALLS)
        self.passes = sum(1 for _, _, call in calls if call.startswith('write(2, "idle pass'))
        self.threads_ended = len(ended)

    def __str__(self):
        most = sorted(self.names.items(), key=lambda item: -item[1])[:6]
        ended = f", {self.threads_ended} threads ended" if self.threads_ended else ""
        return (f"{self.total} system calls ({', '.join(f'{n} {name}' for name, n in most)})"
                + ended)


def make_active(program):
    """Makes the program's main window the active one, as a click on it would."""
    x("xdotool", "windowactivate", "--sync", str(program.window))
    wait_for(f"the window of pid {program.pid} to be the active one",
             lambda: x("xdotool", "getactivewindow").strip() == str(program.window))


def tracer_of(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("TracerPid:"):
                return int(line.split()[1])
    return 0


@contextmanager
def traced(programs, folder):
    """Runs strace on every thread of each program while the block runs; gives the files it
    writes, each call with the time it was made."""
    files = [os.path.join(folder, f"{p.pid}-{time.monotonic_ns()}.strace") for p in programs]
    tracers = [subprocess.Popen(["strace", "-f", "-qq", "-ttt", "-o", f, "-p", str(p.pid)],
                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
               for p, f in zip(programs, files)]
    try:
        for program, tracer in zip(programs, tracers):
            def attached():
                if tracer.poll() is not None:
                    raise Failure(f"strace could not attach to pid {program.pid}: "
                                  + tracer.stderr.read().strip())
                return tracer_of(program.pid) == tracer.pid
            wait_for(f"strace to attach to pid {program.pid}", attached, START_TIMEOUT)
        yield files
    finally:
        for tracer in tracers:
            tracer.send_signal(signal.SIGINT)  # strace lets the program go and ends
        for tracer in tracers:
            tracer.communicate(timeout=COMMAND_TIMEOUT)


def idle(options):
    """Left alone with a document open, while either is the active program, neither program
    sets its title, runs an idle pass, looks at a file or uses the CPU."""
    if not shutil.which("strace"):
        raise Failure("strace is missing (scripts/install-deps.sh --tests)")
    seconds = IDLE_SECONDS
    names = ("Composer", "Animator")
    failures = []
    with session(options) as s:
        s.env["TRAMLIGHT_TRACE_IDLE_PASSES"] = "1"  # each pass writes a line that strace sees
        programs = [s.composer("picture.png"), s.animator("animation.gif")]
        for active_name, active in zip(names, programs):
            make_active(active)
            wait_settled(programs, "the programs after the activation")
            with traced(programs, s.folder) as traces:
                before = [cpu_seconds(p.pid) for p in programs]
                start = time.time()
                changes = title_changes([p.window for p in programs], seconds)
                end = time.time()
                used = [cpu_seconds(p.pid) - b for p, b in zip(programs, before)]
            for name, trace, count, cpu in zip(names, traces, changes, used):
                calls = Calls(trace, start, end)
                print(f"{active_name} active: the {name}: {count} title changes, "
                      f"{calls.passes} idle passes, {calls.files} file-system calls, {calls}, "
                      f"{cpu:.2f} s of CPU in {seconds} s idle")
                where = f"the idle {name} ({active_name} active)"
                if count:
                    failures.append(f"{where} set its title {count} times")
                if calls.passes:
                    failures.append(f"{where} ran {calls.passes} idle passes")
                if calls.files:
                    failures.append(f"{where} made {calls.files} file-system calls")
                if calls.total > IDLE_CALLS:
                    failures.append(f"{where} made {calls.total} system calls")
                if cpu > IDLE_SHARE * cpu_scale * seconds:
                    failures.append(f"{where} used {cpu:.2f} s of CPU in {seconds} s")
    if failures:
        raise Failure("; ".join(failures))


# The least size of the Save changes question: its text above a row of three buttons.
QUESTION_SIZE = (200, 70)


def modify(composer):
    """Changes the document through the Edit menu: select everything, delete it."""
    composer.menu("e", "a")
    composer.menu("e", "d")
    composer.wait_title("the document marked changed", lambda t: t.startswith("picture.png*"))


def quiet_while_asking(program, seconds):
    """A program waiting for the user's answer sets no title and uses no CPU."""
    wait_settled([program], "the program opening its question")
    before = cpu_seconds(program.pid)
    changes = title_changes([program.window], seconds)[0]
    cpu = cpu_seconds(program.pid) - before
    if changes or cpu > ASKING_SHARE * cpu_scale * seconds:
        raise Failure(f"while the question was open the title was set {changes} times and "
                      f"{cpu:.2f} s of CPU were used in {seconds} s")


def prompts(options):
    """The questions a user must answer are shown and take their buttons' answers."""
    with session(options) as s:
        composer = s.composer("picture.png")
        modify(composer)
        composer.menu("f", "n")  # New with unsaved changes
        box = composer.wait_box("the Save changes question after New", QUESTION_SIZE)
        quiet_while_asking(composer, 3)
        keys(box, "n")  # its No button
        composer.wait_no_box("the question")
        composer.wait_title("the new document", lambda t: "picture.png" not in t and "*" not in t)

        # New with Canvas Size: the question comes as the canvas dialog goes, its text and
        # buttons laid out.
        composer.stop()
        composer = s.composer("picture.png")
        modify(composer)
        composer.menu("f", "c")
        keys(composer.wait_box("the New Canvas dialog"), "Return")
        box = composer.wait_box("the Save changes question after New with Canvas Size",
                                QUESTION_SIZE)
        keys(box, "n")
        composer.wait_no_box("the question")

        composer.stop()
        composer = s.composer("picture.png")
        modify(composer)
        composer.menu("f", "x")  # Exit with unsaved changes
        box = composer.wait_box("the Save changes question at exit")
        keys(box, "Escape")  # Cancel keeps the program and the changes
        composer.wait_no_box("the question")
        if composer.process.poll() is not None or "*" not in composer.title():
            raise Failure("Cancel at exit did not keep the program and its changes")
        composer.menu("f", "x")
        box = composer.wait_box("the Save changes question at the second exit")
        keys(box, "n")
        wait_for("the Composer to exit after No", lambda: composer.process.poll() is not None)

        composer = s.composer()
        composer.menu("f", "o")
        dialog = composer.wait_box("the Open dialog")
        keys(dialog, "ctrl+a")
        x("xdotool", "type", "--delay", "20", "damaged.png")
        keys(dialog, "Return")
        box = wait_for("the message that the file cannot be opened",
                       lambda: [w for w in visible_windows(composer.pid)
                                if w not in (composer.window, dialog)])[0]
        keys(box, "Return")  # its OK button
        composer.wait_no_box("the message")
        if composer.process.poll() is not None:
            raise Failure("the Composer ended after the message")


def unserved_display():
    """A display name no X server of this machine serves."""
    for n in range(93, 400):
        if not os.path.exists(f"/tmp/.X11-unix/X{n}") and not os.path.exists(f"/tmp/.X{n}-lock"):
            return f":{n}"
    raise Failure("every display from :93 to :400 is served")


def display_choice(options):
    """Each program opens its windows where Qt can (a display given with -display, a list of
    platforms), and where it cannot it ends with status 2, saying which display and why."""
    with session(options) as s:
        served = s.env["DISPLAY"]
        unserved = unserved_display()
        for binary, title_part, file in ((s.composer_binary, " - Glyphon Designer", "picture.png"),
                                         (s.animator_binary, "Reelwright - ", "animation.gif")):
            name = os.path.basename(binary)
            try:
                done = subprocess.run([binary, file], cwd=s.folder,
                                      env=dict(s.env, DISPLAY=unserved), capture_output=True,
                                      text=True, timeout=START_TIMEOUT)
            except subprocess.TimeoutExpired:
                raise Failure(f"{name} on the unserved display {unserved} did not end") from None
            said = f'{name}: cannot open its windows on the X display "{unserved}"'
            if done.returncode != 2 or said not in done.stderr:
                raise Failure(f"{name} on the unserved display {unserved} ended with status "
                              f"{done.returncode}: {done.stderr.strip()}")
            # What Qt accepts: the display on the command line, a list of platforms.
            s.env.pop("DISPLAY")
            try:
                Program(s, binary, ("-display", served, file), title_part).stop()
            finally:
                s.env["DISPLAY"] = served
            s.env["QT_QPA_PLATFORM"] = "wayland;xcb"
            try:
                Program(s, binary, (file,), title_part).stop()
            finally:
                s.env["QT_QPA_PLATFORM"] = "xcb"
            print(f"{name}: status 2 on {unserved}; windows with -display and a platform list")


def save_wizard_enter(options):
    """Enter through the Save Wizard's pages, as a user goes with the keyboard: Next on the
    first pages, Finish on the format page, which asks for the file name and writes it. The
    file dialog cancelled leaves the wizard on its last page."""
    with session(options) as s:
        composer = s.composer("picture.png")
        wait_settled([composer], "the starting Composer")
        composer.menu("f", "w")  # File > Save for Web...
        wizard = composer.wait_box("the Save Wizard")
        for page in ("Select File Format", "GIF Format"):
            keys(wizard, "Return")
            wait_for(f"the wizard's page {page!r} after Enter (now {title(wizard)!r})",
                     lambda: title(wizard) == f"Save Wizard ({page})")

        def file_dialog():
            keys(wizard, "Return")  # Finish asks for the file
            return wait_for("the file dialog after Enter on the GIF page", lambda: [
                w for w in visible_windows(composer.pid)
                if w not in (composer.window, wizard)])[0]
        keys(file_dialog(), "Escape")
        wait_for("the file dialog to close, the wizard staying", lambda: [
            w for w in visible_windows(composer.pid) if w != composer.window] == [wizard])
        if title(wizard) != "Save Wizard (GIF Format)":
            raise Failure(f"the wizard left its last page: {title(wizard)!r}")
        dialog = file_dialog()
        keys(dialog, "ctrl+a")
        x("xdotool", "type", "--delay", "20", os.path.join(s.folder, "web"))
        keys(dialog, "Return")
        target = os.path.join(s.folder, "web.gif")
        wait_for("web.gif to be written", lambda: os.path.exists(target) and
                 open(target, "rb").read(6) in (b"GIF87a", b"GIF89a"))
        composer.wait_no_box("the Save Wizard")
        print("Enter went Next, Next and Finish; Escape in the file dialog kept the wizard; "
              "web.gif was written")


def side_by_side(options):
    """Two Composers both answer their menus, and a picture copied in one pastes in the other."""
    with session(options) as s:
        first = s.composer("picture.png")
        second = s.composer("other.png")
        time.sleep(LEFT_OPEN)
        first.menu("e", "a")
        first.menu("e", "c")  # Copy through the first one's menu
        second.menu("e", "p")  # Paste through the second one's menu
        second.wait_title("the second Composer to take the pasted picture",
                          lambda t: t.startswith("other.png*"))
        keys(first.window, "ctrl+v")
        first.wait_title("the first Composer to answer Ctrl+V", lambda t: t.startswith("picture.png*"))


def grab(window, box):
    """A picture of the area `box` (left, top, width, height within the window) as bytes."""
    left, top, width, height = box
    return subprocess.run(["import", "-window", str(window), "-crop",
                           f"{width}x{height}+{left}+{top}", "rgb:-"],
                          capture_output=True, timeout=COMMAND_TIMEOUT, check=True,
                          env=TOOL_ENV).stdout


def animator_click(options):
    """The Animator's frame list takes a mouse click while two Composers run beside it."""
    with session(options) as s:
        composer = s.composer("picture.png")
        s.composer("other.png")
        animator = s.animator("animation.gif")
        time.sleep(LEFT_OPEN)
        # The user works in the Composer first: a click there goes through the window
        # manager's grab of the pointer, which it must give back.
        left, top, width, height = geometry(composer.window)
        x("xdotool", "mousemove", str(left + width // 2), str(top + height // 2))
        x("xdotool", "click", "1")
        time.sleep(1)
        _, _, width, height = geometry(animator.window)
        # The thumbnails run along the bottom of the animation's window, above the status bar.
        strip = (0, height - 200, width, 170)
        before = grab(animator.window, strip)
        left, top, _, _ = geometry(animator.window)
        x("xdotool", "windowactivate", "--sync", str(animator.window))
        x("xdotool", "mousemove", str(left + 400), str(top + height - 100))
        x("xdotool", "click", "3")
        animator.wait_box("the frame list's context menu after a right click")
        x("xdotool", "key", "Escape")  # a menu takes the keys without being activated
        animator.wait_no_box("the context menu")
        x("xdotool", "click", "1")
        wait_for("the frame list to show the clicked frame as selected",
                 lambda: grab(animator.window, strip) != before)


def empty_clipboard(options):
    """Ctrl+V in the Template Gallery's text box while no program owns the clipboard."""
    with session(options) as s:
        composer = s.composer("picture.png")
        # On a fresh desktop no program has copied anything: the clipboard offers nothing.
        x("xdotool", "windowactivate", "--sync", str(composer.window))
        # The Logo page is in front at the first start; its text box lies below the combo.
        x("xdotool", "mousemove", "--window", str(composer.window), "173", "164", "click", "1")
        box = (20, 140, 300, 50)
        before = grab(composer.window, box)
        x("xdotool", "key", "--clearmodifiers", "ctrl+v")
        time.sleep(1)
        if composer.process.poll() is not None:
            raise Failure(f"the Composer ended with code {composer.process.returncode} "
                          "after Ctrl+V with an empty clipboard")
        x("xdotool", "type", "--delay", "20", "Logo")
        wait_for("the typed text in the gallery's text box",
                 lambda: grab(composer.window, box) != before)


# Places in the main window of a Composer started fresh with picture.png on the suite's
# screen: a point of the picture on the canvas, a point of the canvas below the floating
# bar that the floating-bar scenario moves to FLOATING_BAR_AT on the screen, the Oil
# Painting thumbnail and the title of the Effect Palette docked below the canvas, and the
# toolbar's first button (New).
CANVAS_PICTURE = (500, 150)
CANVAS_BELOW_BAR = (700, 560)
FLOATING_BAR_AT = (200, 150)
OIL_PAINTING = (704, 578)
EFFECT_PALETTE_TITLE = (60, 418)
NEW_BUTTON = (22, 35)


def click_at(window, point, repeat=1):
    x("xdotool", "mousemove", "--window", str(window), *map(str, point),
      "click", "--repeat", str(repeat), "1")


def stacking():
    """The managed windows from the bottom of the stack to the top."""
    out = x("xprop", "-root", "_NET_CLIENT_LIST_STACKING")
    return [int(w, 16) for w in out.split("#", 1)[1].replace(",", " ").split()] if "#" in out else []


def floating_bar(options):
    """A tool bar left floating comes back in front of the Composer at the next start, and a
    click on the main window leaves it there."""
    with session(options) as s:
        composer = s.composer("picture.png")
        wait_settled([composer], "the starting Composer")
        composer.menu("t", "e")  # Tool > Effect: the palette docks below the canvas
        time.sleep(1)
        x("xdotool", "windowactivate", "--sync", str(composer.window))
        click_at(composer.window, EFFECT_PALETTE_TITLE, repeat=2)  # floats it
        bar = wait_for("the Effect Palette to float", lambda: [
            w for w in visible_windows(composer.pid)
            if w != composer.window and title(w) == "Effect Palette"])[0]
        x("xdotool", "windowmove", "--sync", str(bar), *map(str, FLOATING_BAR_AT))
        keys(composer.window, "ctrl+q")
        wait_for("the Composer to exit", lambda: composer.process.poll() is not None)

        composer = s.composer("picture.png")
        bar = wait_for("the floating Effect Palette at the next start", lambda: [
            w for w in visible_windows(composer.pid)
            if w != composer.window and title(w) == "Effect Palette"])[0]
        wait_settled([composer], "the starting Composer")

        def in_front(what):
            order = stacking()
            if bar not in order or composer.window not in order or \
                    order.index(bar) < order.index(composer.window):
                raise Failure(f"{what} the floating Effect Palette is stacked below the main "
                              "window")
        in_front("at the start")
        click_at(composer.window, CANVAS_BELOW_BAR)
        time.sleep(1)
        in_front("after a click on the main window")
        print("the floating Effect Palette is in front of the main window")


def hover_after_double_click(options):
    """After a double click on an Effect Palette thumbnail runs its effect, the pointer on a
    toolbar button shows the button's tooltip."""
    with session(options) as s:
        composer = s.composer("picture.png")
        wait_settled([composer], "the starting Composer")
        x("xdotool", "windowactivate", "--sync", str(composer.window))
        click_at(composer.window, CANVAS_PICTURE)  # selects the picture
        composer.menu("t", "e")
        time.sleep(1)
        click_at(composer.window, OIL_PAINTING, repeat=2)
        composer.wait_title("the effect applied", lambda t: t.startswith("picture.png*"))
        wait_settled([composer], "the Composer after the effect")
        x("xdotool", "mousemove", "--window", str(composer.window), *map(str, NEW_BUTTON))
        wait_for("the New button's tooltip after the pointer moved onto it",
                 lambda: [w for w in visible_windows(composer.pid) if w != composer.window])
        print("the toolbar button shows its tooltip after the double click")


# Where the first template of the Template Gallery's Logo page (in front at the first
# start) lies in the main window of a fresh Composer on the suite's screen.
FIRST_LOGO_TEMPLATE = (75, 260)
# The Logo Wizard's button on the Standard Toolbar, and an area of the canvas around its
# top left corner, where the wizard puts a new object, in a fresh Composer's main window.
LOGO_WIZARD_BUTTON = (393, 35)
CANVAS_TOP_LEFT = (360, 140, 200, 120)


def wizard_keys(options):
    """The Logo Wizard by keyboard after a click in the gallery: Alt+N right after typing goes
    to the next page, and after Finish Shift+Right nudges the new logo on the canvas."""
    with session(options) as s:
        composer = s.composer("picture.png")
        wait_settled([composer], "the starting Composer")
        x("xdotool", "windowactivate", "--sync", str(composer.window))
        click_at(composer.window, FIRST_LOGO_TEMPLATE)  # the gallery takes the keys
        click_at(composer.window, LOGO_WIZARD_BUTTON)
        wizard = composer.wait_box("the Logo Wizard")
        x("xdotool", "windowactivate", "--sync", str(wizard))
        # Typed and Alt+N at once, as a quick user does.
        x("xdotool", "type", "--delay", "20", "Ab")
        x("xdotool", "key", "--clearmodifiers", "alt+n")
        for page in ("Color", "Outline", "Logo Effect"):
            wait_for(f"the wizard's page {page!r} (now {title(wizard)!r})",
                     lambda: title(wizard) == f"Logo Wizard ({page})")
            if page != "Logo Effect":
                keys(wizard, "alt+n")
        keys(wizard, "Return")  # Finish
        composer.wait_no_box("the Logo Wizard")
        composer.wait_title("the new logo", lambda t: t.startswith("picture.png*"))
        wait_settled([composer], "the Composer after the wizard")
        before = grab(composer.window, CANVAS_TOP_LEFT)
        keys(composer.window, "shift+Right")
        wait_for("Shift+Right to move the new logo on the canvas",
                 lambda: grab(composer.window, CANVAS_TOP_LEFT) != before)
        print("Alt+N followed the typing at once; the canvas took the keys after Finish")


SCENARIOS = {"idle": idle, "prompts": prompts, "side-by-side": side_by_side,
             "animator-click": animator_click, "empty-clipboard": empty_clipboard,
             "floating-bar": floating_bar, "hover-after-double-click": hover_after_double_click,
             "display-choice": display_choice, "save-wizard-enter": save_wizard_enter,
             "wizard-keys": wizard_keys}


def main():
    global cpu_scale
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--installed", required=True, help="the prefix the suite is installed in")
    parser.add_argument("scenario", choices=sorted(SCENARIOS), nargs="?")
    parser.add_argument("--list", action="store_true", help="print the scenarios' names")
    parser.add_argument("--cpu-scale", type=float, default=1.0,
                        help="how many times the CPU shares a program may use (the sanitized "
                             "programs do the same work at several times the cost)")
    options = parser.parse_args()
    if options.list:
        print("\n".join(SCENARIOS))
        return 0
    cpu_scale = options.cpu_scale
    if not options.scenario:
        parser.error("name a scenario")
    if not os.environ.get("DISPLAY"):
        print("FAIL: no DISPLAY: run it through scripts/desktop-tests.sh")
        return 1
    try:
        SCENARIOS[options.scenario](options)
    except Failure as failure:
        print(f"FAIL: {options.scenario}: {failure}")
        return 1
    print(f"ok: {options.scenario}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
