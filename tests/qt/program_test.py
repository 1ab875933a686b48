#!/usr/bin/python3
"""program_test.py PROGRAM [ProgramTest.CASE...]: the built program, driven
from outside on a display of its own (tests/with-display). What a screen
reader sees of each control is tests/install/accessibility's part."""

import os
import subprocess
import sys
import time
import unittest
import warnings

import pyatspi
from gi.repository import GLib

from running_program import RunningProgram, wait_for

PROGRAM = None
NO_DISPLAY = {"DISPLAY": None, "WAYLAND_DISPLAY": None, "QT_QPA_PLATFORM": None}


def focused_after(program, *keys):
    """What of the program takes the focus, as (role, accessible), as the
    accessibility bus announces it, from the keys until a menu item has it
    or 3 s have passed. A popup menu is met only so: it
    is no child of the application on the bus."""
    focused = []

    def record(event):
        try:
            if event.detail1 and event.source.get_process_id() == program.process.pid:
                focused.append((event.source.getRoleName(), event.source))
        except Exception:  # an object already gone from the bus
            pass

    pyatspi.Registry.registerEventListener(record, "object:state-changed:focused")
    try:
        program.keys(*keys)
        context = GLib.MainContext.default()
        deadline = time.monotonic() + 3
        while time.monotonic() < deadline and not any(
                role == "menu item" for role, _ in focused):
            context.iteration(False)
            time.sleep(0.01)
    finally:
        pyatspi.Registry.deregisterEventListener(record, "object:state-changed:focused")
    return focused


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
                items = [f for role, f in focused_after(program, "Tab", "Menu", "Down")
                         if role == "menu item"]
                self.assertTrue(items, "no menu item took the focus")
                # "Kopieren\tStrg+C": the entry, then its shortcut.
                names = [item.name.split("\t")[0] for item in items[0].parent]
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
        # xclip holds the clipboard until it is taken from it.
        clipboard = subprocess.Popen(["xclip", "-quiet", "-selection", "clipboard"],
                                     stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL)
        self.addCleanup(clipboard.kill)
        clipboard.stdin.write(b"7" * 1_000_000)
        clipboard.stdin.close()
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
