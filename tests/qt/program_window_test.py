#!/usr/bin/python3
"""program_window_test.py PROGRAM [ProgramWindowTest.CASE...]: the built
program's window opened at each scale, font size and screen size: its
place, its size and its controls, none cut or over another."""

import os
import re
import subprocess
import tempfile

import pyatspi

from program_case import ProgramCase, main
from running_program import inside, overlap, rect, start_window_manager, wait_for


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


def frame_of(window):
    """The window manager's frame around an X window: x, y, width, height."""
    tree = subprocess.run(["xwininfo", "-tree", "-id", str(window)], capture_output=True,
                          text=True, check=True).stdout
    parent = re.search(r"Parent window id: (0x[0-9a-f]+)", tree)[1]
    info = subprocess.run(["xwininfo", "-id", parent], capture_output=True, text=True,
                          check=True).stdout
    return tuple(int(re.search(rf"{k}: *(-?\d+)", info)[1]) for k in
                 ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"))


class ProgramWindowTest(ProgramCase):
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


if __name__ == "__main__":
    main("program_window_test.py")
