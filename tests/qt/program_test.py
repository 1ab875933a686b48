#!/usr/bin/python3
"""program_test.py PROGRAM [ProgramTest.CASE...]: the built program, driven
from outside on a display of its own (tests/with-display). What a screen
reader sees of each control is tests/install/accessibility's part."""

import os
import subprocess
import sys
import unittest
import warnings

import pyatspi

from running_program import RunningProgram, wait_for

PROGRAM = None
NO_DISPLAY = {"DISPLAY": None, "WAYLAND_DISPLAY": None, "QT_QPA_PLATFORM": None}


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
