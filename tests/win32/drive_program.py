#!/usr/bin/env python3
"""drive_program.py PROGRAM WITHOUT_DEFINITION LAUNCHER...: starts the built
QZV417.exe through LAUNCHER (Wine) on the X display of $DISPLAY and ends it
as a user would, from outside: Alt+Q, Alt+F4, the close request that a
window manager's close button sends, Return or keypad Enter on the focused
Quit, and Alt+Q after a long paste. Each must end the program with exit
code 0.
WITHOUT_DEFINITION is the same program built without the window's
definition: it must say why on stderr and exit with 1 without waiting for
anyone, and say it in a message box only when it has no stderr, as when
Explorer starts it."""

import os
import signal
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "qt"))
from running_program import hold_clipboard, send_close_request, xtest_display  # noqa: E402  (X11 alone, no Qt)

PROGRAM, WITHOUT_DEFINITION, LAUNCHER = sys.argv[1], sys.argv[2], sys.argv[3:]
CAPTION = "QZV417, vers 07 Oct 17"
# The first start in a new Wine prefix creates it, which takes a while.
START_TIMEOUT = 90
EXIT_TIMEOUT = 30


def start(program, args=(), **options):
    # A session of its own, so that stop() reaches Wine's processes too.
    return subprocess.Popen(LAUNCHER + [program, *args], stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, start_new_session=True, **options)


def start_as_explorer_does(program):
    """Through Wine's start, which gives a GUI program no standard handles,
    as Explorer gives it none; /wait passes on its exit code."""
    return start("start", args=["/wait", "/unix", program])


def stop(process):
    if process.poll() is None:
        os.killpg(process.pid, signal.SIGKILL)
    process.communicate()


def xdotool(*args):
    return subprocess.run(["xdotool", *args], check=True, capture_output=True,
                          text=True).stdout.split()


def descendants(pid):
    """The processes below pid: Wine's program is a child of the launcher."""
    children = {}
    for entry in os.listdir("/proc"):
        try:
            with open("/proc/%s/stat" % entry) as f:
                fields = f.read().rsplit(")", 1)[1].split()
            children.setdefault(int(fields[1]), []).append(int(entry))
        except (OSError, ValueError, IndexError):
            continue
    found, todo = set(), [pid]
    while todo:
        for child in children.get(todo.pop(), []):
            found.add(child)
            todo.append(child)
    return found


def command_line(pid):
    try:
        with open("/proc/%d/cmdline" % pid, "rb") as f:
            return f.read().decode(errors="replace")
    except OSError:
        return ""


def wait_for_window(process, title, started=None):
    """The X window with exactly this title of this program, once it is
    shown: Wine gives a window the pid of its program, a child of the
    launcher, or for a program that Wine's start started (which Wine does
    not leave a child of anything here), the pid of a process with the file
    name of STARTED on its command line. Other tests may show windows of the
    same title meanwhile."""
    deadline = time.monotonic() + START_TIMEOUT
    while time.monotonic() < deadline:
        if process.poll() is not None:
            raise AssertionError("the program ended (%d) before it showed %r"
                                 % (process.returncode, title))
        windows = subprocess.run(["xdotool", "search", "--onlyvisible", "--name",
                                  "^%s$" % title], capture_output=True, text=True).stdout.split()
        ours = descendants(process.pid)
        for window in windows:
            owner = subprocess.run(["xdotool", "getwindowpid", window], capture_output=True,
                                   text=True).stdout.strip()
            if not owner.isdigit():
                continue
            if int(owner) in ours or (
                    started and os.path.basename(started) in command_line(int(owner))):
                return window
        time.sleep(0.1)
    raise AssertionError("no window %r within %d s" % (title, START_TIMEOUT))


def focus(window):
    # Without a window manager keys go nowhere until the window has the focus.
    xdotool("windowfocus", "--sync", window)


def press(*keys):
    return lambda window: (focus(window), xdotool("key", *keys))


def alt_q_key(group=0):
    """Alt and the key at Q's place (X keycode 24) through XTest, in the
    layout's group given (locked, as a user switches to it), whatever that
    group types there: xdotool would look for a key that types q."""
    use_core_keyboard = 0x100
    with xtest_display() as (x, xtest, display):
        x.XkbLockGroup(display, use_core_keyboard, group)
        alt = x.XKeysymToKeycode(display, 0xffe9)  # Alt_L
        for keycode, down in [(alt, 1), (24, 1), (24, 0), (alt, 0)]:
            xtest.XTestFakeKeyEvent(display, keycode, down, 0)
        x.XkbLockGroup(display, use_core_keyboard, 0)


def wait_for_exit(process):
    try:
        return process.wait(timeout=EXIT_TIMEOUT)
    except subprocess.TimeoutExpired:
        raise AssertionError("the program did not end within %d s" % EXIT_TIMEOUT) from None


class EndingTheProgram(unittest.TestCase):
    def setUp(self):
        if not os.environ.get("DISPLAY"):
            self.fail("no DISPLAY: run this inside tests/with-display")

    def assert_each_ends_it_with_exit_code_0(self, ways):
        for name, act in ways:
            with self.subTest(name):
                process = start(PROGRAM)
                try:
                    act(wait_for_window(process, CAPTION))
                    self.assertEqual(wait_for_exit(process), 0)
                finally:
                    stop(process)

    def test_each_way_ends_it_with_exit_code_0(self):
        self.assert_each_ends_it_with_exit_code_0([
            ("Alt+Q", press("alt+q")),
            ("Alt+F4", press("alt+F4")),
            ("the close request", lambda window: send_close_request(int(window)))])

    def test_return_and_enter_on_the_focused_quit_end_it_with_exit_code_0(self):
        # The focus starts on Quit; eight Tabs take it round to Quit again.
        self.assert_each_ends_it_with_exit_code_0([
            ("Return at start", press("Return")),
            ("keypad Enter after Tab", press(*["Tab"] * 8, "KP_Enter"))])

    def test_alt_and_the_physical_q_key_end_it_in_every_layout(self):
        # Wine takes the keyboard layout from the X server's when the program
        # starts; the key is X's keycode 24, where each layout has its Q key:
        # q, q, й, /, ;, ض. Wine 8 gives a key its place (scan code 0x10,
        # VK_Q) only where a layout's groups have a Latin one, as a desktop
        # with Cyrillic keys beside Latin ones has: the layouts without one
        # come second here, their group locked as a user switches to it.
        # With a Cyrillic group alone Wine gives the key scan code 0x60 and
        # an OEM virtual key, and no program can tell it from another.
        self.addCleanup(subprocess.run, ["setxkbmap", "us"], check=True)
        for layout in ["us", "de", "us,ru", "us,il", "us,gr", "us,ara"]:
            subprocess.run(["setxkbmap", "-layout", layout], check=True)
            group = layout.count(",")
            self.assert_each_ends_it_with_exit_code_0([
                (f"{layout}, the focus on Quit", lambda window: (focus(window), alt_q_key(group))),
                (f"{layout}, the focus in a field",
                 lambda window: (press("Tab")(window), alt_q_key(group)))])

    def test_after_a_paste_of_a_million_characters_alt_q_still_ends_it(self):
        # Wine takes the X clipboard for its own; xclip holds it meanwhile.
        hold_clipboard(self, b"7" * 1_000_000)
        process = start(PROGRAM)
        try:
            window = wait_for_window(process, CAPTION)
            # Tab from Quit to the first field. A window kept busy by the
            # paste would not see Alt+Q within EXIT_TIMEOUT.
            press("Tab", "ctrl+a", "ctrl+v")(window)
            xdotool("key", "alt+q")
            self.assertEqual(wait_for_exit(process), 0)
        finally:
            stop(process)

    def test_without_its_definition_it_says_so_on_stderr_and_exits_with_1(self):
        process = start(WITHOUT_DEFINITION, stderr=subprocess.PIPE, text=True)
        try:
            _, errors = process.communicate(timeout=START_TIMEOUT)
        except subprocess.TimeoutExpired:
            stop(process)
            self.fail("the program waited for something (a message box?)")
        self.assertEqual(process.returncode, 1)
        self.assertIn("QZV417: form resource TQZV417f1 not found", errors)

    def test_without_stderr_it_says_so_in_a_message_box(self):
        process = start_as_explorer_does(WITHOUT_DEFINITION)
        try:
            box = wait_for_window(process, "QZV417", started=WITHOUT_DEFINITION)
            focus(box)
            xdotool("key", "Return")
            self.assertEqual(wait_for_exit(process), 1)
        finally:
            stop(process)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
