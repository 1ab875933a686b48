#!/usr/bin/python3
"""program_test.py PROGRAM [ProgramTest.CASE...]: the built program, driven
from outside on a display of its own (tests/with-display). What a screen
reader sees of each control is tests/install/accessibility's part."""

import os
import re
import resource
import signal
import socket
import subprocess
import sys
import tempfile
import time
import unittest
import warnings

import pyatspi
from gi.repository import GLib

from running_program import (CAPTION, HeadlessWayland, RunningProgram, WedgedSocket, hold_clipboard,
                             inside, overlap, rect, wait_for)

PROGRAM = None
NO_DISPLAY = {"DISPLAY": None, "WAYLAND_DISPLAY": None, "QT_QPA_PLATFORM": None,
              "XDG_SESSION_TYPE": None, "XDG_RUNTIME_DIR": None}


def context_menu_items(program):
    """The entries of Edit1's context menu, opened from the keyboard, as the
    accessibility bus announces them when the first takes the focus. A popup
    menu is met only so: it is no child of the application on the bus."""
    focused = []

    def record(event):
        try:
            if event.detail1 and event.source.get_process_id() == program.process.pid:
                focused.append((event.source.getRoleName(), event.source))
        except Exception:  # an object already gone from the bus
            pass

    def wait_for_focus(role, seconds):
        context = GLib.MainContext.default()
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            context.iteration(False)
            found = [source for r, source in focused if r == role]
            if found:
                return found[0]
            time.sleep(0.01)
        return None

    pyatspi.Registry.registerEventListener(record, "object:state-changed:focused")
    try:
        # The program hears of a new listener over the bus in its own time
        # and sends no focus events before: move between the first two
        # fields until one is announced.
        program.keys("Tab")
        for keys in [("Tab",), ("shift+Tab",)] * 10:
            if wait_for_focus("text", 0.5):
                break
            program.keys(*keys)
        else:
            raise AssertionError("no focus event from the program")
        program.keys("Menu", "Down")
        item = wait_for_focus("menu item", 10)
        if item is None:
            raise AssertionError("no menu item took the focus")
        # "Kopieren\tStrg+C": the entry, then its shortcut.
        return [child.name.split("\t")[0] for child in item.parent]
    finally:
        pyatspi.Registry.deregisterEventListener(record, "object:state-changed:focused")


def gtk_font(font):
    """The desktop font as GNOME's settings give it to Qt's GTK theme: the
    environment, given the test, which removes the settings' folder after."""
    def environment(test):
        home = tempfile.TemporaryDirectory()
        test.addCleanup(home.cleanup)
        os.makedirs(os.path.join(home.name, "gtk-3.0"))
        with open(os.path.join(home.name, "gtk-3.0", "settings.ini"), "w") as f:
            f.write("[Settings]\ngtk-font-name=%s\n" % font)
        return {"XDG_CURRENT_DESKTOP": "GNOME", "XDG_CONFIG_HOME": home.name}
    return environment


# Each desktop setting, the X resources it needs, Qt's device pixel ratio
# under it, and the window's width in Qt's pixels (which the accessibility
# bus reports): 265 times the font's em over 12 px where that is more than 1.
# Qt scales its pixels by the ratio itself; counted twice, the width would be
# the ratio times 265 here.
SETTINGS = [
    ("DejaVu Sans 11", gtk_font("DejaVu Sans 11"), None, 1, 323),
    ("DejaVu Sans 12", gtk_font("DejaVu Sans 12"), None, 1, 353),
    ("DejaVu Sans 16", gtk_font("DejaVu Sans 16"), None, 1, 472),
    ("QT_FONT_DPI=144", {"QT_FONT_DPI": "144"}, None, 1.5, 265),
    ("Xft.dpi 144", {}, "Xft.dpi: 144", 1.5, 265),
    ("Xft.dpi 192", {}, "Xft.dpi: 192", 2, 265),
    ("QT_SCALE_FACTOR=2", {"QT_SCALE_FACTOR": "2"}, None, 2, 265),
]


def screen_size():
    info = subprocess.run(["xwininfo", "-root"], capture_output=True, text=True, check=True).stdout
    return tuple(int(re.search(rf"{k}: *(\d+)", info)[1]) for k in ("Width", "Height"))


def start_window_manager(test):
    """Openbox on the test's display, once it has taken the screen."""
    wm = subprocess.Popen(["openbox", "--sm-disable"], stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL)
    test.addCleanup(lambda: (wm.kill(), wm.wait()))
    wait_for(lambda: "window id" in subprocess.run(
        ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], capture_output=True, text=True).stdout,
        "the window manager")


def frame_of(window):
    """The window manager's frame around an X window: x, y, width, height."""
    tree = subprocess.run(["xwininfo", "-tree", "-id", str(window)], capture_output=True,
                          text=True, check=True).stdout
    parent = re.search(r"Parent window id: (0x[0-9a-f]+)", tree)[1]
    info = subprocess.run(["xwininfo", "-id", parent], capture_output=True, text=True,
                          check=True).stdout
    return tuple(int(re.search(rf"{k}: *(-?\d+)", info)[1]) for k in
                 ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"))


class ProgramTest(unittest.TestCase):
    def setUp(self):
        # pyatspi calls libatspi's older entry points; their deprecation is
        # not ours. (unittest resets the filters before each run.)
        warnings.filterwarnings("ignore", category=DeprecationWarning, module="pyatspi")

    def start(self, launcher=(), **environment):
        program = RunningProgram(PROGRAM, launcher, **environment)
        self.addCleanup(program.__exit__)
        return program

    def test_the_window_opens_at_its_place_with_its_size(self):
        program = self.start()
        self.assertEqual(program.window.name, "QZV417, vers 07 Oct 17")
        # Qt reports screen coordinates whichever kind is asked for.
        extents = program.window.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        self.assertEqual((extents.x, extents.y, extents.width, extents.height),
                         (567, 285, 265, 140))

    def test_at_every_scale_and_font_size_nothing_overlaps_or_is_cut(self):
        for name, environment, resources, ratio, width in SETTINGS:
            with self.subTest(name):
                subprocess.run(["xrdb", "-load", "/dev/null"], check=True)
                if resources:
                    subprocess.run(["xrdb", "-merge"], input=resources, text=True, check=True)
                if callable(environment):
                    environment = environment(self)
                program = self.start(LC_ALL="C.UTF-8", **environment)
                window = rect(program.window)
                self.assertAlmostEqual(window[2], width, delta=2)
                info = subprocess.run(["xwininfo", "-id", str(program.x_window())],
                                      capture_output=True, text=True, check=True).stdout
                drawn = int(re.search(r"Width: *(\d+)", info)[1])
                self.assertAlmostEqual(drawn, width * ratio, delta=2, msg="pixels on the screen")
                screen = tuple(int(n / ratio) for n in screen_size())
                self.assertTrue(inside(window, (0, 0) + screen), f"{window} off the screen")
                program.press("DoIt")
                wait_for(lambda: program.answer().name == "26.565051177078", "the answer")
                # The label has grown; its new extents reach the bus shortly after.
                answer = program.answer()
                wait_for(lambda: rect(answer)[2] > 40, "the answer's new width")
                rects = {c.name or c.getRoleName(): rect(c) for c in program.controls}
                names = list(rects)
                for i, a in enumerate(names):
                    for b in names[i + 1:]:
                        self.assertFalse(overlap(rects[a], rects[b]), f"{a} overlaps {b}")
                text, shown = rects["Answer is: "], rect(answer)
                self.assertLessEqual(text[0] + text[2], shown[0], "\"Answer is: \" runs on")
                self.assertTrue(inside(shown, window), f"the answer {shown} is cut at {window}")
                program.__exit__()

    def test_with_a_window_manager_it_opens_where_it_is_designed(self):
        start_window_manager(self)
        program = self.start()
        self.assertEqual(frame_of(program.x_window())[:2], (567, 285))

    def test_on_a_small_screen_its_frame_is_wholly_on_it(self):
        # ctest gives this case an 800x600 screen (QZV_SCREEN).
        self.assertEqual(screen_size(), (800, 600))
        start_window_manager(self)
        program = self.start()
        window = program.x_window()
        # The frame comes after the window is mapped, and the window moves into it.
        wait_for(lambda: inside(frame_of(window), (0, 0, 800, 600)) and frame_of(window),
                 "the frame wholly on the screen")
        frame = frame_of(window)
        self.assertGreater(frame[2], 265, "no frame")
        self.assertEqual(frame[0] + frame[2], 800, "moved further than it needed")

    def fits_a_small_screen(self, screen, resources, font):
        """At the DPI of resources and the desktop font, the window, every
        control and the answer after DoIt lie wholly on the screen, in Qt's
        pixels and in the device's, and none overlaps another."""
        self.assertEqual(screen_size(), screen, "ctest gives this case its screen (QZV_SCREEN)")
        subprocess.run(["xrdb", "-merge"], input=resources, text=True, check=True)
        program = self.start(LC_ALL="C.UTF-8", **gtk_font(font)(self))
        ratio = int(re.search(r"(\d+)", resources)[1]) / 96
        logical = tuple(round(n / ratio) for n in screen)
        program.press("DoIt")
        wait_for(lambda: program.answer().name == "26.565051177078", "the answer")
        answer = program.answer()
        wait_for(lambda: rect(answer)[2] > 40, "the answer's new width")
        window = rect(program.window)
        self.assertTrue(inside(window, (0, 0) + logical), f"the window {window} off {logical}")
        rects = {c.name or c.getRoleName(): rect(c) for c in program.controls}
        for name, r in rects.items():
            self.assertTrue(inside(r, window), f"{name} {r} outside the window {window}")
        names = list(rects)
        for i, a in enumerate(names):
            for b in names[i + 1:]:
                self.assertFalse(overlap(rects[a], rects[b]), f"{a} overlaps {b}")
        text = rects["Answer is: "]
        self.assertLessEqual(text[0] + text[2], rect(answer)[0], "\"Answer is: \" runs on")
        info = subprocess.run(["xwininfo", "-id", str(program.x_window())], capture_output=True,
                              text=True, check=True).stdout
        device = tuple(int(re.search(rf"{k}: *(-?\d+)", info)[1]) for k in
                       ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"))
        self.assertTrue(inside(device, (0, 0) + screen), f"{device} off the screen's pixels")
        return window

    def test_at_192_dpi_with_a_44_px_font_an_800x600_screen_holds_every_control(self):
        # 22 of Qt's pixels at a ratio of 2; unlowered the window would be
        # 486 of them wide, more than the screen's 400.
        window = self.fits_a_small_screen((800, 600), "Xft.dpi: 192", "DejaVu Sans 16.5")
        self.assertGreaterEqual(window[2], 265, "lowered below the design's own size")

    def test_at_144_dpi_a_1024x768_screen_holds_every_control(self):
        self.fits_a_small_screen((1024, 768), "Xft.dpi: 144", "DejaVu Sans 16")

    def test_the_answer_has_the_regional_decimal_separator(self):
        for locale, answer in [("C.UTF-8", "26.565051177078"),
                               ("de_DE.UTF-8", "26,565051177078")]:
            with self.subTest(locale=locale):
                program = self.start(LC_ALL=locale)
                label = program.answer()
                self.assertEqual(label.name, "----")
                program.press("DoIt")
                self.assertEqual(wait_for(lambda: label.name != "----" and label.name,
                                          "the answer"), answer)

    def test_the_edits_context_menu_is_in_the_users_language(self):
        entries = {
            "de_DE.UTF-8": ["Rückgängig", "Wiederherstellen", "Ausschneiden", "Kopieren",
                            "Einfügen", "Löschen", "Alles auswählen"],
            # Qt's own texts, where it has no translation.
            "C.UTF-8": ["Undo", "Redo", "Cut", "Copy", "Paste", "Delete", "Select All"],
        }
        for locale, expected in entries.items():
            with self.subTest(locale=locale):
                program = self.start(LANG=locale, LC_ALL=None, LC_MESSAGES=None, LANGUAGE=None)
                program.controls
                names = context_menu_items(program)
                # Ended here: its open menu holds the keyboard.
                program.__exit__()
                self.assertEqual([n for n in names if n], expected)

    def test_return_and_enter_press_the_focused_button(self):
        # From Quit, where the focus starts; a mouse press on the button
        # that slides off before the release gives it the focus and does
        # not press it.
        ways = {"at start": lambda program, button: None,
                "after Tab": lambda program, button: program.keys(
                    *(["shift+Tab"] if button == "DoIt" else ["Tab"] * 8)),
                "after a click": lambda program, button: program.press_and_slide_off(button)}
        for key in ("Return", "KP_Enter"):
            for button in ("DoIt", "Quit"):
                for how, focus in ways.items():
                    if button == "DoIt" and how == "at start":
                        continue
                    with self.subTest(key=key, button=button, focus=how):
                        program = self.start()
                        label = program.answer()
                        focus(program, button)
                        wait_for(lambda: program.focused(button), f"the focus on {button}")
                        self.assertEqual(label.name, "----")
                        program.keys(key)
                        if button == "DoIt":
                            self.assertEqual(wait_for(lambda: label.name != "----" and label.name,
                                                      "the answer"), "26.565051177078")
                            program.request_close()
                        self.assertEqual(program.exit_status(), 0)

    def test_return_in_an_edit_changes_nothing(self):
        program = self.start()
        program.keys("Tab", "Return", "KP_Enter", "Escape")
        edit = program.control("text", "Edit1")
        wait_for(lambda: program.focused("Edit1"), "the focus on Edit1")
        time.sleep(0.2)
        self.assertIsNone(program.process.poll(), "the program ended")
        self.assertEqual(program.answer().name, "----")
        self.assertEqual(edit.queryText().getText(0, -1), "70")

    def test_a_paste_of_a_million_characters_is_cut_and_the_window_answers(self):
        program = self.start()
        edit = program.control("text", "Edit1")
        hold_clipboard(self, b"7" * 1_000_000)
        wait_for(lambda: subprocess.run(["xclip", "-o", "-selection", "clipboard"],
                                        capture_output=True, timeout=10).stdout[:1] == b"7",
                 "xclip to hold the clipboard")
        program.keys("Tab", "ctrl+a", "ctrl+v")
        # Generous: a window that stays busy shows as a timeout, not as a
        # slow pass.
        wait_for(lambda: edit.queryText().characterCount == 32767, "the paste", seconds=60)
        self.assertEqual(edit.queryText().getText(0, -1), "7" * 32767)
        program.keys("shift+Tab", "shift+Tab", "Return")
        self.assertEqual(wait_for(lambda: program.answer().name != "----" and program.answer().name,
                                  "the answer", seconds=60), "26.565051177078")

    def test_alt_q_ends_the_program_with_status_0(self):
        program = self.start()
        program.keys("alt+q")
        self.assertEqual(program.exit_status(), 0)

    def test_a_close_request_ends_the_program_with_status_0(self):
        program = self.start()
        program.request_close()
        self.assertEqual(program.exit_status(), 0)

    def test_two_instances_are_independent(self):
        first, second = self.start(), self.start()
        self.assertNotEqual(first.x_window(), second.x_window())
        first.press("DoIt")
        wait_for(lambda: first.answer().name == "26.565051177078", "the first's answer")
        self.assertEqual(second.answer().name, "----")
        first.keys("alt+q")
        self.assertEqual(first.exit_status(), 0)
        self.assertIsNone(second.process.poll(), "the second ended with the first")
        second.press("DoIt")
        wait_for(lambda: second.answer().name == "26.565051177078", "the second's answer")
        second.request_close()
        self.assertEqual(second.exit_status(), 0)

    def test_a_display_that_cannot_work_is_named_and_ends_with_status_1(self):
        scratch = tempfile.mkdtemp(prefix="no-display-")
        self.addCleanup(subprocess.run, ["rm", "-rf", scratch])
        # A socket file nobody listens on: a compositor that has gone.
        refusing = socket.socket(socket.AF_UNIX)
        refusing.bind(os.path.join(scratch, "refusing"))
        self.addCleanup(refusing.close)
        at = f"{scratch}/"
        no_such = "No such file or directory"
        no_x = "xcb (DISPLAY is not set)"
        cases = [
            ("none set", {}, "no display (DISPLAY and WAYLAND_DISPLAY are not set)"),
            ("X display refusing", {"DISPLAY": ":4711"},
             'tried xcb (cannot open the X display ":4711")'),
            ("Wayland socket missing", {"WAYLAND_DISPLAY": "bogus", "XDG_RUNTIME_DIR": scratch},
             f'tried wayland (no compositor at "{at}bogus": {no_such}); {no_x}'),
            ("Wayland socket refusing", {"WAYLAND_DISPLAY": "refusing", "XDG_RUNTIME_DIR": scratch},
             f'tried wayland (no compositor at "{at}refusing": Connection refused); {no_x}'),
            ("Wayland without a runtime directory", {"WAYLAND_DISPLAY": "bogus"},
             f"tried wayland (XDG_RUNTIME_DIR is not set); {no_x}"),
            ("wayland asked for, no compositor", {"QT_QPA_PLATFORM": "wayland",
                                                  "XDG_RUNTIME_DIR": scratch},
             f'tried wayland (no compositor at "{at}wayland-0": {no_such})'),
            ("a list none of which starts", {"QT_QPA_PLATFORM": "wayland;xcb",
                                              "XDG_RUNTIME_DIR": scratch},
             f'tried wayland (no compositor at "{at}wayland-0": {no_such}); {no_x}'),
            ("xcb with options", {"QT_QPA_PLATFORM": "xcb:display=:99"},
             "tried xcb:display=:99 (DISPLAY is not set)"),
            ("no such plugin", {"DISPLAY": ":60", "QT_QPA_PLATFORM": "foo"},
             "tried foo (no installed Qt platform plugin provides it; there are "),
        ]
        for what, environment, message in cases:
            with self.subTest(what):
                env = {k: v for k, v in os.environ.items() if k not in NO_DISPLAY}
                env.update(environment)
                # A core would land here: Qt's own way out is abort().
                run = subprocess.run(
                    [PROGRAM], env=env, cwd=scratch, capture_output=True, text=True, timeout=10,
                    preexec_fn=lambda: resource.setrlimit(
                        resource.RLIMIT_CORE, (resource.RLIM_INFINITY, resource.RLIM_INFINITY)))
                self.assertEqual(run.returncode, 1, run.stderr)
                self.assertEqual(len(run.stderr.splitlines()), 1, run.stderr)
                self.assertTrue(run.stderr.startswith(f"QZV417: cannot open a window: {message}"),
                                run.stderr)
                self.assertEqual(run.stdout, "")
                self.assertEqual([f for f in os.listdir(scratch) if f.startswith("core")], [])

    def test_with_both_set_a_missing_compositor_leaves_it_on_x(self):
        program = self.start(WAYLAND_DISPLAY="bogus", XDG_RUNTIME_DIR=tempfile.gettempdir())
        program.request_close()
        self.assertEqual(program.exit_status(), 0)

    def test_on_wayland_it_runs_natively(self):
        wayland = HeadlessWayland()
        self.addCleanup(wayland.close)
        environment = wayland.environment()
        if "ASAN_OPTIONS" in os.environ:
            # Qt's EGL buffer integration, which a widget window does without,
            # loads Mesa's driver, whose memory LeakSanitizer takes for leaked
            # once Mesa has unloaded it.
            environment["QT_WAYLAND_CLIENT_BUFFER_INTEGRATION"] = "none"
        # With DISPLAY set as well, Qt's own order puts Wayland first.
        for what, display in [("WAYLAND_DISPLAY alone", None),
                              ("DISPLAY too", os.environ["DISPLAY"])]:
            with self.subTest(what):
                # WAYLAND_DEBUG writes every request: more than a pipe holds.
                log = os.path.join(wayland.runtime_dir, "client.log")
                program = self.start(launcher=["bash", "-c", f'exec "$0" 2>"{log}"'],
                                     WAYLAND_DEBUG="1", **dict(environment, DISPLAY=display))
                self.assertEqual(program.window.name, CAPTION)
                label = program.answer()
                program.press("DoIt")
                self.assertEqual(wait_for(lambda: label.name != "----" and label.name,
                                          "the answer"), "26.565051177078")
                program.press("Quit")
                self.assertEqual(program.exit_status(), 0)
                with open(log, encoding="utf-8", errors="replace") as requests:
                    self.assertRegex(requests.read(),
                                     r'set_app_id\("io\.github\.qzv417\.QZV417"\)')

    def test_the_window_icon_comes_in_the_sizes_window_managers_show(self):
        program = self.start()
        window = str(program.x_window())

        def icon():
            # xprop reads a property's first 64 KiB unless told to read more.
            return subprocess.run(["xprop", "-len", "1000000", "-id", window, "_NET_WM_ICON"],
                                  capture_output=True, text=True, timeout=10).stdout

        # Set after the window's first frame, so maybe not yet when it maps.
        icons = wait_for(lambda: "Icon (" in icon() and icon(), "the window icon")
        sizes = sorted(int(w) for w, h in re.findall(r"Icon \((\d+) x (\d+)\)", icons) if w == h)
        self.assertEqual(sizes, [16, 32, 48, 64], icons[:200])

    def test_sigterm_sigint_and_sighup_end_it_with_status_0(self):
        for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            with self.subTest(number.name):
                program = self.start()
                program.x_window()
                program.process.send_signal(number)
                self.assertEqual(program.exit_status(), 0)
        with self.subTest("SIGTERM during start-up"):
            # Sent while start-up waits for a bus that does not answer.
            wedged = WedgedSocket()
            self.addCleanup(wedged.close)
            program = self.start(DBUS_SESSION_BUS_ADDRESS=wedged.address)
            wait_for(wedged.connected, "the program at the bus")
            program.process.send_signal(signal.SIGTERM)
            self.assertEqual(program.exit_status(), 0)

    def test_a_bus_that_does_not_answer_is_done_without(self):
        for bus in ("session", "accessibility"):
            with self.subTest(bus):
                wedged = WedgedSocket()
                self.addCleanup(wedged.close)
                environment = {}
                if bus == "session":
                    environment["DBUS_SESSION_BUS_ADDRESS"] = wedged.address
                    without = "it and without accessibility"
                else:
                    self.set_root_accessibility_bus(wedged.address)
                    without = "accessibility"
                program = self.start(**environment)
                # Within xdotool's wait, not forever.
                program.x_window()
                program.request_close()
                self.assertEqual(program.exit_status(), 0)
                ours = [line for line in program.stderr().splitlines() if "QZV417" in line]
                self.assertEqual(ours, [f"QZV417: the {bus} bus ({wedged.address}) does not "
                                        f"answer; starting without {without}"])

    def set_root_accessibility_bus(self, address):
        """Where Qt on X looks for the accessibility bus: the root window's
        AT_SPI_BUS, set by the bus launcher once it runs; put back after."""
        def current():
            value = subprocess.run(["xprop", "-root", "AT_SPI_BUS"], capture_output=True,
                                   text=True, timeout=10).stdout
            found = re.search(r'= "(.*)"', value)
            return found and found.group(1)
        launched = wait_for(current, "the accessibility bus launcher's AT_SPI_BUS")
        set_to = ["xprop", "-root", "-f", "AT_SPI_BUS", "8s", "-set", "AT_SPI_BUS"]
        subprocess.run([*set_to, address], check=True, timeout=10)
        self.addCleanup(subprocess.run, [*set_to, launched], check=True, timeout=10)

    def test_with_stderr_closed_and_an_odd_language_it_starts_every_time(self):
        # fontconfig warns about the language on stderr, wherever fd 2 leads.
        for run in range(20):
            with self.subTest(run=run):
                program = self.start(launcher=["bash", "-c", 'exec "$0" 2>&-'],
                                     LANG="garbage_XX", LC_ALL=None, LC_CTYPE=None)
                program.x_window()
                program.request_close()
                self.assertEqual(program.exit_status(), 0)


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage: program_test.py PROGRAM [ProgramTest.CASE...]")
    PROGRAM = sys.argv.pop(1)
    unittest.main(verbosity=2)
