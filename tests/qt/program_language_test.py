#!/usr/bin/python3
"""program_language_test.py PROGRAM [ProgramLanguageTest.CASE...]: the built
program in the user's language: the answer's decimal separator and Qt's own
texts."""

import time

import pyatspi
from gi.repository import GLib

from program_case import ProgramCase, main
from running_program import wait_for


def context_menu_items(program):
    """The entries of Edit1's context menu, opened from the keyboard, as the
    accessibility bus announces them when the first takes the focus. A popup
    menu is met only so: it is no child of the application on the bus."""
    focused = []

    def record(event):
        try:
            if event.detail1 and event.source.get_process_id() == program.process.pid:
                focused.append((event.source.getRole(), event.source))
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
            if wait_for_focus(pyatspi.ROLE_TEXT, 0.5):
                break
            program.keys(*keys)
        else:
            raise AssertionError("no focus event from the program")
        program.keys("Menu", "Down")
        item = wait_for_focus(pyatspi.ROLE_MENU_ITEM, 10)
        if item is None:
            raise AssertionError("no menu item took the focus")
        # "Kopieren\tStrg+C": the entry, then its shortcut.
        return [child.name.split("\t")[0] for child in item.parent]
    finally:
        pyatspi.Registry.deregisterEventListener(record, "object:state-changed:focused")


class ProgramLanguageTest(ProgramCase):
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


if __name__ == "__main__":
    main("program_language_test.py")
