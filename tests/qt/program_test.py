#!/usr/bin/python3
"""program_test.py PROGRAM [ProgramTest.CASE...]: the built program, driven
from outside on a display of its own (tests/with-display). What a screen
reader sees of each control is tests/install/accessibility's part."""

import os
import re
import subprocess
import sys
import tempfile
import unittest
import warnings

import pyatspi

from running_program import RunningProgram, wait_for

PROGRAM = None
NO_DISPLAY = {"DISPLAY": None, "WAYLAND_DISPLAY": None, "QT_QPA_PLATFORM": None}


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


def rect(accessible):
    e = accessible.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return e.x, e.y, e.width, e.height


def overlap(a, b):
    return a[0] < b[0] + b[2] and b[0] < a[0] + a[2] and a[1] < b[1] + b[3] and b[1] < a[1] + a[3]


def inside(inner, outer):
    return (outer[0] <= inner[0] and outer[1] <= inner[1] and
            inner[0] + inner[2] <= outer[0] + outer[2] and inner[1] + inner[3] <= outer[1] + outer[3])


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

    def start(self, **environment):
        program = RunningProgram(PROGRAM, **environment)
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

    def test_without_a_display_it_says_why_and_fails(self):
        for what, environment in [("none set", {}), ("unreachable", {"DISPLAY": ":4711"})]:
            with self.subTest(display=what):
                env = {k: v for k, v in os.environ.items() if k not in NO_DISPLAY}
                env.update(environment)
                run = subprocess.run([PROGRAM], env=env, capture_output=True, text=True,
                                     timeout=10)
                # 1, not a signal: Qt's own way out would be abort().
                self.assertEqual(run.returncode, 1, run.stderr)
                self.assertRegex(run.stderr, r"(?m)^QZV417: .*display")
                self.assertEqual(run.stdout, "")


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage: program_test.py PROGRAM [ProgramTest.CASE...]")
    PROGRAM = sys.argv.pop(1)
    unittest.main(verbosity=2)
