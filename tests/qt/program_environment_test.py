#!/usr/bin/python3
"""program_environment_test.py PROGRAM [ProgramEnvironmentTest.CASE...]: the
built program in what it starts in: displays that cannot work, Wayland, the
buses, signals, stderr closed, and what it gives the window manager (the
icon)."""

import os
import re
import resource
import signal
import socket
import subprocess
import tempfile

from program_case import ProgramCase, main
from running_program import CAPTION, HeadlessWayland, WedgedSocket, environment, wait_for


NO_DISPLAY = {"DISPLAY": None, "WAYLAND_DISPLAY": None, "QT_QPA_PLATFORM": None,
              "XDG_SESSION_TYPE": None, "XDG_RUNTIME_DIR": None}


class ProgramEnvironmentTest(ProgramCase):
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
        for what, changes, message in cases:
            with self.subTest(what):
                env = environment({**NO_DISPLAY, **changes})
                # A core would land here: Qt's own way out is abort().
                run = subprocess.run(
                    [self.PROGRAM], env=env, cwd=scratch, capture_output=True, text=True, timeout=10,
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
    main("program_environment_test.py")
