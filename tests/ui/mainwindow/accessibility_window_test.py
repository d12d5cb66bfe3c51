#!/usr/bin/env python3
"""The real program as a screen reader sees it: a private Xvfb, a private session bus with the
AT-SPI bus on it, the program with its accessibility bridge on, read through pyatspi.

Usage: accessibility_window_test.py PATH_OF_VESKOR CAPTION. Exits 77 (skipped), saying why, where
a tool is missing or the bus cannot start.
"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SKIP = 77
TOOL_BUTTONS = ["Exit", "Open", "Convert", "Save", "Save As", "Cut", "Copy", "Paste", "Find",
                "Search Again"]
LAMPS = ["Show Hints", "Save Window Position", "Output OEM (DOS)", "Show Links",
         "Same Directory"]
CAPTIONS = ["Original File:", "Converted File:", "Hints", "Pos", "OEM", "Links", "SD"]


def skip(why):
    print("SKIP: " + why)
    sys.exit(SKIP)


def fail(why):
    print("FAIL: " + why)
    sys.exit(1)


def wait_for(done, seconds=20.0):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        value = done()
        if value:
            return value
        time.sleep(0.1)
    return None


class Session:
    """Xvfb, dbus-daemon and at-spi-bus-launcher, ended in the reverse order."""

    def __init__(self, work):
        self.work = work
        self.processes = []

    def spawn(self, args, env=None, **kwargs):
        log = open(os.path.join(self.work, os.path.basename(args[0]) + ".log"), "wb")
        process = subprocess.Popen(args, env=env, stdout=kwargs.get("stdout", log),
                                   stderr=log, start_new_session=True)
        self.processes.append(process)
        return process

    def close(self):
        for process in reversed(self.processes):
            if process.poll() is None:
                process.send_signal(signal.SIGTERM)
                try:
                    process.wait(5)
                except subprocess.TimeoutExpired:
                    process.kill()

    def start_display(self):
        read, write = os.pipe()
        process = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-nolisten", "tcp",
                                    "-screen", "0", "1280x1024x24"], pass_fds=(write,),
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                   start_new_session=True)
        self.processes.append(process)
        os.close(write)
        number = b""
        with os.fdopen(read, "rb") as pipe:
            while not number.endswith(b"\n"):
                c = pipe.read(1)
                if not c:
                    break
                number += c
        if not number.endswith(b"\n"):
            skip("Xvfb did not start")
        os.environ["DISPLAY"] = ":" + number.decode().strip()

    def start_bus(self):
        process = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                                   stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                   start_new_session=True)
        self.processes.append(process)
        address = process.stdout.readline().decode().strip()
        if not address:
            skip("the session bus did not start")
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = address
        launcher = "/usr/libexec/at-spi-bus-launcher"
        self.spawn([launcher, "--launch-immediately"])
        # The launcher answers for the AT-SPI bus once it has one.
        def bus_up():
            result = subprocess.run(["dbus-send", "--session", "--print-reply",
                                     "--dest=org.a11y.Bus", "/org/a11y/bus",
                                     "org.a11y.Bus.GetAddress"],
                                    capture_output=True, text=True, check=False)
            return result.returncode == 0 and "string" in result.stdout
        if not wait_for(bus_up, 10):
            skip("the AT-SPI bus did not start (at-spi-bus-launcher)")


def find_all(node, accept, found=None, depth=0):
    found = [] if found is None else found
    if accept(node):
        found.append(node)
    if depth < 30:
        for i in range(node.childCount):
            child = node.getChildAtIndex(i)
            if child is not None:
                find_all(child, accept, found, depth + 1)
    return found


def main():
    if len(sys.argv) != 3:
        fail("usage: accessibility_window_test.py PATH_OF_VESKOR CAPTION")
    program, caption = sys.argv[1], sys.argv[2]
    for tool in ["Xvfb", "dbus-daemon", "dbus-send"]:
        if shutil.which(tool) is None:
            skip(tool + " is not installed")
    if not os.access("/usr/libexec/at-spi-bus-launcher", os.X_OK):
        skip("at-spi-bus-launcher is not installed (at-spi2-core)")
    work = tempfile.mkdtemp()
    session = Session(work)
    try:
        session.start_display()
        session.start_bus()
        try:
            import pyatspi  # pylint: disable=import-outside-toplevel
        except ImportError:
            skip("pyatspi is not installed (python3-pyatspi)")
        home = os.path.join(work, "home")
        os.makedirs(os.path.join(home, "config"))
        env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"),
                   QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                   ASAN_OPTIONS="detect_leaks=0")
        session.spawn([program], env=env)
        check(pyatspi, caption)
    finally:
        session.close()
        shutil.rmtree(work, ignore_errors=True)
    print("PASS")


def check(pyatspi, caption):
    def application():
        # Asked afresh each time: without a main loop pyatspi sees no new applications.
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.childCount > 0 and app.name.lower().startswith("veskor"):
                return app
        return None
    app = wait_for(application)
    if app is None:
        fail("the program did not appear on the AT-SPI bus")
    window = app.getChildAtIndex(0)
    if window.getRole() != pyatspi.ROLE_FRAME:
        fail("the main window's role is %s, not frame" % window.getRoleName())
    if window.name != caption:
        fail("the main window is named %r, not %r" % (window.name, caption))

    buttons = [b.name for b in find_all(window, lambda n: n.getRole() == pyatspi.ROLE_PUSH_BUTTON)]
    for name in TOOL_BUTTONS:
        if name not in buttons:
            fail("no tool button named %r among %r" % (name, buttons))

    labels = [n.name for n in find_all(window, lambda n: n.getRole() == pyatspi.ROLE_LABEL)]
    for name in CAPTIONS:
        if name not in labels:
            fail("no caption named %r among %r" % (name, labels))
    blank = [name for name in labels if name != name.lstrip()]
    if blank:
        fail("captions with leading blanks: %r" % blank)

    lamps = {n.name: n for n in find_all(window, lambda n: n.getRole() == pyatspi.ROLE_CHECK_BOX)}
    for name in LAMPS:
        if name not in lamps:
            fail("no lamp check box named %r among %r" % (name, sorted(lamps)))
    links = lamps["Show Links"]

    def checked():
        return links.getState().contains(pyatspi.STATE_CHECKED)
    before = checked()
    action = links.queryAction()
    names = [action.getName(i).lower() for i in range(action.nActions)]
    if "toggle" not in names:
        fail("the lamp has no toggle action, only %r" % names)
    action.doAction(names.index("toggle"))
    if wait_for(lambda: checked() != before, 10) is None:
        fail("the lamp's toggle action left it %s" % ("checked" if before else "unchecked"))
    action.doAction(names.index("toggle"))
    if wait_for(lambda: checked() == before, 10) is None:
        fail("a second toggle did not bring the lamp back")
    # The panes' text, caret, selection and found matches are read here once the text control
    # has its accessible interface.


if __name__ == "__main__":
    main()
