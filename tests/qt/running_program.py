"""The built program as a user meets it: started as a process, seen through
the AT-SPI accessibility bus, given keys through xdotool and a close request
as a window manager sends it. For /usr/bin/python3, with pyatspi."""

import contextlib
import ctypes
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time

import pyatspi

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from process_environment import environment  # noqa: E402

CAPTION = "QZV417, vers 07 Oct 17"


def wait_for(probe, what, seconds=10):
    """probe()'s first true value within seconds; else an AssertionError
    naming what, or what() where it says what was seen instead."""
    deadline = time.monotonic() + seconds
    while True:
        try:
            value = probe()
        except Exception:  # the bus answers for an object before it is complete
            value = None
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out waiting for {what() if callable(what) else what}")
        time.sleep(0.05)


def start_window_manager(test):
    """Openbox on the test's display, once it has taken the screen."""
    wm = subprocess.Popen(["openbox", "--sm-disable"], stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL)
    test.addCleanup(lambda: (wm.kill(), wm.wait()))
    wait_for(lambda: "window id" in subprocess.run(
        ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], capture_output=True, text=True).stdout,
        "the window manager")


def rect(accessible):
    """x, y, width, height of what the bus shows; Qt reports screen
    coordinates whichever kind is asked for."""
    e = accessible.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return e.x, e.y, e.width, e.height


def overlap(a, b):
    return a[0] < b[0] + b[2] and b[0] < a[0] + a[2] and a[1] < b[1] + b[3] and b[1] < a[1] + a[3]


def inside(inner, outer):
    return (outer[0] <= inner[0] and outer[1] <= inner[1] and
            inner[0] + inner[2] <= outer[0] + outer[2] and inner[1] + inner[3] <= outer[1] + outer[3])


class _ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class _Event(ctypes.Union):
    _fields_ = [("xclient", _ClientMessage), ("pad", ctypes.c_long * 24)]


def send_close_request(window):
    """WM_DELETE_WINDOW, what a window manager's close button sends; xdotool
    has no command for it (its windowclose destroys the window instead)."""
    x = ctypes.CDLL("libX11.so.6")
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XInternAtom.restype = ctypes.c_ulong
    x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                             ctypes.POINTER(_Event)]
    x.XFlush.argtypes = x.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x.XOpenDisplay(None)
    if not display:
        raise AssertionError("cannot open the display")
    event = _Event()
    event.xclient.type = 33  # ClientMessage
    event.xclient.window = window
    event.xclient.message_type = x.XInternAtom(display, b"WM_PROTOCOLS", 0)
    event.xclient.format = 32
    event.xclient.data[0] = x.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
    event.xclient.data[1] = 0  # CurrentTime
    x.XSendEvent(display, window, 0, 0, ctypes.byref(event))
    x.XFlush(display)
    x.XCloseDisplay(display)


@contextlib.contextmanager
def xtest_display():
    """libX11 and libXtst through ctypes, and a connection to DISPLAY of
    theirs, flushed and closed at the end: (x, xtest, display)."""
    x, xtest = ctypes.CDLL("libX11.so.6"), ctypes.CDLL("libXtst.so.6")
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x.XkbLockGroup.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_uint]
    x.XFlush.argtypes = x.XCloseDisplay.argtypes = [ctypes.c_void_p]
    xtest.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                        ctypes.c_ulong]
    display = x.XOpenDisplay(None)
    if not display:
        raise AssertionError("cannot open the display")
    try:
        yield x, xtest, display
    finally:
        x.XFlush(display)
        x.XCloseDisplay(display)


def press_physical_keys(*names):
    """Presses the keys of these XKB names (LALT, AD01: the key marked Q on
    a US keyboard) in order and lets them go in reverse, through XTest: the
    keys themselves whatever the layout makes of them, where xdotool would
    look for the key of a character and bind a spare one to it."""
    keymap = subprocess.run(["xkbcomp", "-xkb", os.environ["DISPLAY"], "-"], capture_output=True,
                            text=True, timeout=10, check=True).stdout
    codes = {}
    for line in keymap.splitlines():
        parts = line.strip().rstrip(";").split(" = ")
        if len(parts) == 2 and parts[0].startswith("<") and parts[1].isdigit():
            codes.setdefault(parts[0].strip("<>"), int(parts[1]))
    with xtest_display() as (_, xtest, display):
        for name in names:
            xtest.XTestFakeKeyEvent(display, codes[name], 1, 0)
        for name in reversed(names):
            xtest.XTestFakeKeyEvent(display, codes[name], 0, 0)


def hold_clipboard(test, data):
    """Puts data on the X clipboard, as copying it in another program would:
    xclip holds it until the test ends."""
    clipboard = subprocess.Popen(["xclip", "-quiet", "-selection", "clipboard"],
                                 stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL)
    test.addCleanup(clipboard.kill)
    clipboard.stdin.write(data)
    clipboard.stdin.close()


class RunningProgram:
    """One started instance, through launcher (a command that execs the
    program given after it) if given. Environment entries given as None are
    removed."""

    def __init__(self, program, launcher=(), **changes):
        self.process = subprocess.Popen([*launcher, program], env=environment(changes),
                                        stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE, text=True)
        self._window = self._controls = self._x_window = None

    def __enter__(self):
        return self

    def __exit__(self, *_):
        if self.process.poll() is None:
            self.process.kill()
        self.process.communicate()

    def _application(self):
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.get_process_id() == self.process.pid and app.childCount:
                return app
        return None

    @property
    def window(self):
        if self._window is None:
            self._window = wait_for(lambda: self._application()[0], "the window on the bus")
        return self._window

    @property
    def controls(self):
        if self._controls is None:
            self._controls = wait_for(
                lambda: list(self.window) if self.window.childCount >= 10 else None,
                "the controls on the bus")
        return self._controls

    def control(self, role, name):
        """The control of this role (pyatspi.ROLE_PUSH_BUTTON, say: the role
        names differ between at-spi2 versions) and name."""
        found = [c for c in self.controls if c.getRole() == role and c.name == name]
        if len(found) != 1:
            raise AssertionError(f"{len(found)} controls of role {role} named {name!r}")
        return found[0]

    def answer(self):
        """The label right of "Answer is: "."""
        labels = [c for c in self.controls if c.getRole() == pyatspi.ROLE_LABEL]
        return [label for label in labels if label.name != "Answer is: "][0]

    def press(self, button):
        self.control(pyatspi.ROLE_PUSH_BUTTON, button).queryAction().doAction(0)

    def focused(self, name):
        """Whether the control of this name has the keyboard focus."""
        found = [c for c in self.controls if c.name == name]
        return len(found) == 1 and pyatspi.STATE_FOCUSED in found[0].getState().getStates()

    def press_and_slide_off(self, name):
        """A mouse press on the control, released beside it: a press that
        the user takes back."""
        self.x_window()
        (control,) = [c for c in self.controls if c.name == name]
        # Qt reports screen coordinates whichever kind is asked for.
        box = control.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        subprocess.run(["xdotool", "mousemove", str(box.x + box.width // 2),
                        str(box.y + box.height // 2), "mousedown", "1",
                        "mousemove", str(box.x + box.width // 2), str(box.y + 3 * box.height),
                        "mouseup", "1"], check=True, timeout=10)

    def x_window(self):
        if self._x_window is None:
            found = subprocess.run(
                ["xdotool", "search", "--sync", "--onlyvisible", "--all", "--pid",
                 str(self.process.pid), "--name", f"^{CAPTION}$"],
                capture_output=True, text=True, timeout=10, check=True).stdout.split()
            self._x_window = int(found[0])
        return self._x_window

    def keys(self, *keys):
        # Without a window manager keys go nowhere until the window has the focus.
        subprocess.run(["xdotool", "windowfocus", "--sync", str(self.x_window()),
                        "key", "--clearmodifiers", *keys], check=True, timeout=10)

    def request_close(self):
        send_close_request(self.x_window())

    def exit_status(self, seconds=10):
        """Waits for the process to end; its status, negative for a signal."""
        try:
            return self.process.wait(timeout=seconds)
        except subprocess.TimeoutExpired:
            raise AssertionError(f"still running {seconds} s later") from None

    def stderr(self):
        """All it wrote to stderr; once it has ended."""
        return self.process.communicate()[1]


class HeadlessWayland:
    """A Wayland compositor without a screen (weston's headless backend) in a
    runtime directory of its own; environment() is what a client needs to
    find it, and nothing of X."""

    def __init__(self):
        self.runtime_dir = tempfile.mkdtemp(prefix="wayland-")
        os.chmod(self.runtime_dir, 0o700)
        self.log = os.path.join(self.runtime_dir, "weston.log")
        env = environment({"XDG_RUNTIME_DIR": self.runtime_dir, "DISPLAY": None,
                           "WAYLAND_DISPLAY": None})
        self.process = subprocess.Popen(
            ["weston", "--backend=headless-backend.so", "--socket=wayland-test", "--idle-time=0",
             f"--log={self.log}"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        socket_path = os.path.join(self.runtime_dir, "wayland-test")

        def answers():
            with socket.socket(socket.AF_UNIX) as probe:
                return self.process.poll() is not None or probe.connect_ex(socket_path) == 0
        wait_for(answers, "weston's socket")
        if self.process.poll() is not None:
            with open(self.log, encoding="utf-8", errors="replace") as log:
                message = log.read()
            self.close()
            raise AssertionError(f"weston ended with {self.process.returncode}:\n{message}")

    def environment(self):
        return {"XDG_RUNTIME_DIR": self.runtime_dir, "WAYLAND_DISPLAY": "wayland-test",
                "DISPLAY": None, "QT_QPA_PLATFORM": None, "XDG_SESSION_TYPE": None}

    def close(self):
        if self.process.poll() is None:
            self.process.terminate()
            self.process.wait(timeout=10)
        shutil.rmtree(self.runtime_dir, ignore_errors=True)


class WedgedSocket:
    """A Unix socket that takes connections and never reads from them: a bus
    that does not answer."""

    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix="wedged-")
        self.path = os.path.join(self.dir, "bus")
        self.socket = socket.socket(socket.AF_UNIX)
        self.socket.bind(self.path)
        self.socket.listen(16)
        self.socket.setblocking(False)
        self.address = f"unix:path={self.path}"
        self.taken = []

    def connected(self):
        """Whether a client has connected; it is taken and still not read."""
        try:
            self.taken.append(self.socket.accept()[0])
        except BlockingIOError:
            return False
        return True

    def close(self):
        for client in self.taken:
            client.close()
        self.socket.close()
        shutil.rmtree(self.dir, ignore_errors=True)
