#!/usr/bin/python3
"""program_input_test.py PROGRAM [ProgramInputTest.CASE...]: the built
program driven by keys, the clipboard and the window manager's close
request, and two of it at once."""

import subprocess
import time

import pyatspi

from program_case import ProgramCase, main
from running_program import hold_clipboard, press_physical_keys, wait_for


class ProgramInputTest(ProgramCase):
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
        edit = program.control(pyatspi.ROLE_TEXT, "Edit1")
        wait_for(lambda: program.focused("Edit1"), "the focus on Edit1")
        time.sleep(0.2)
        self.assertIsNone(program.process.poll(), "the program ended")
        self.assertEqual(program.answer().name, "----")
        self.assertEqual(edit.queryText().getText(0, -1), "70")

    def test_a_paste_of_a_million_characters_is_cut_and_the_window_answers(self):
        program = self.start()
        edit = program.control(pyatspi.ROLE_TEXT, "Edit1")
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

    def test_alt_q_ends_the_program_in_every_keyboard_layout_and_types_nothing(self):
        # The physical key held with Alt, and its letter: the one marked Q
        # (AD01) under layouts with no Latin letters, where it stands for q
        # on the US keyboard, though Hebrew puts "/" and Greek ";" on it;
        # with Russian and French, the key where French has its q (AC01).
        layouts = [("us", "AD01"), ("de", "AD01"), ("ru", "AD01"), ("il", "AD01"),
                   ("gr", "AD01"), ("ara", "AD01"), ("ru,fr", "AC01")]
        for layout, key in layouts:
            for focus in ("Quit", "Edit1"):
                with self.subTest(layout=layout, focus=focus):
                    subprocess.run(["setxkbmap", "-layout", layout], check=True, timeout=10)
                    program = self.start()
                    edit = program.control(pyatspi.ROLE_TEXT, "Edit1")
                    if focus == "Edit1":
                        program.keys("Tab")
                    wait_for(lambda: program.focused(focus), f"the focus on {focus}")
                    subprocess.run(["xdotool", "windowfocus", "--sync", str(program.x_window())],
                                   check=True, timeout=10)
                    press_physical_keys("LALT", key)
                    # A key typed into the field would show before the
                    # button's press ends the program.
                    deadline = time.monotonic() + 10
                    while program.process.poll() is None and time.monotonic() < deadline:
                        try:
                            text = edit.queryText().getText(0, -1)
                        except Exception:  # the program is going
                            break
                        self.assertEqual(text, "70")
                        time.sleep(0.01)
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


if __name__ == "__main__":
    main("program_input_test.py")
