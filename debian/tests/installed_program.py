"""installed_program.py PROGRAM: run on a display of its own
(tests/with-display). Starts PROGRAM and checks, over the accessibility bus,
the window's caption and DoIt's answer, then quits it with Alt+Q and expects
exit status 0."""

import sys
import unittest
import warnings
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tests" / "qt"))
from running_program import CAPTION, RunningProgram, wait_for  # noqa: E402

PROGRAM = None


class InstalledProgram(unittest.TestCase):
    def test_window_answer_and_quit(self):
        warnings.filterwarnings("ignore", category=DeprecationWarning, module="pyatspi")
        with RunningProgram(PROGRAM, LC_ALL="C.UTF-8") as program:
            self.assertEqual(program.window.name, CAPTION)
            label = program.answer()
            self.assertEqual(label.name, "----")
            program.press("DoIt")
            self.assertEqual(wait_for(lambda: label.name != "----" and label.name, "the answer"),
                             "26.565051177078")
            program.keys("alt+q")
            self.assertEqual(program.exit_status(), 0)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: installed_program.py PROGRAM")
    PROGRAM = sys.argv.pop()
    unittest.main()
