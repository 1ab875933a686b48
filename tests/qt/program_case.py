"""The base of the suites that drive the built program from outside, each
case on a display of its own (tests/with-display): a suite's script takes
the program, then the cases to run (CLASS.CASE...). What a screen reader
sees of each control is tests/install/accessibility's part."""

import sys
import unittest
import warnings

from running_program import RunningProgram


class ProgramCase(unittest.TestCase):
    # The built program, from the script's command line.
    PROGRAM = None

    def setUp(self):
        # pyatspi calls libatspi's older entry points; their deprecation is
        # not ours. (unittest resets the filters before each run.)
        warnings.filterwarnings("ignore", category=DeprecationWarning, module="pyatspi")

    def start(self, launcher=(), **environment):
        program = RunningProgram(self.PROGRAM, launcher, **environment)
        self.addCleanup(program.__exit__)
        return program


def main(script):
    """Runs the __main__ module's cases against the program named first."""
    if len(sys.argv) < 2:
        sys.exit(f"usage: {script} PROGRAM [CLASS.CASE...]")
    ProgramCase.PROGRAM = sys.argv.pop(1)
    unittest.main(module="__main__", verbosity=2)
