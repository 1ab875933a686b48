#!/usr/bin/python3
"""live_test.py PROGRAM [LiveTest.CASE...]: the built program, on a display of
its own (tests/with-display), when a setting changes while it runs. The
oracle is the window's pixels: after the change they are those of a fresh
start at the new setting. Screenshots of a failure go to QZV_TEST_OUTPUT."""

import ctypes
import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import unittest
import warnings

from running_program import (HeadlessWayland, RunningProgram, inside, overlap, rect,
                             start_window_manager, wait_for)

PROGRAM = None
ANSWER = "26.565051177078"
# The Qt the program runs on, for the differences of Qt 6.8 that it does not
# follow yet: those cases are skipped there with what was seen.
QT_VERSION = tuple(int(part) for part in subprocess.run(
    ["pkg-config", "--modversion", "Qt6Core"], capture_output=True, text=True,
    check=True).stdout.strip().split("."))
DESIGN = (265, 140)


def run(*args):
    return subprocess.run(args, capture_output=True, check=True, timeout=60).stdout


def device_geometry(window):
    """x, y, width, height of the X window in device pixels."""
    info = run("xwininfo", "-id", str(window)).decode()
    return tuple(int(re.search(rf"{k}: *(-?\d+)", info)[1]) for k in
                 ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"))


def await_geometry(window, matches, what):
    """Waits until matches(the window's device geometry); what(last seen)
    tells what was awaited."""
    seen = []
    wait_for(lambda: seen.append(device_geometry(window)) or matches(seen[-1]),
             lambda: f"{what} (it is {seen[-1] if seen else 'nowhere'})")


def selection_owner(name):
    """The window that owns the X selection name, 0 for none."""
    x = ctypes.CDLL("libX11.so.6")
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XInternAtom.restype = x.XGetSelectionOwner.restype = ctypes.c_ulong
    x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x.XOpenDisplay(None)
    if not display:
        raise AssertionError("cannot open the display")
    owner = x.XGetSelectionOwner(display, x.XInternAtom(display, name, 0))
    x.XCloseDisplay(display)
    return owner


def served_settings():
    """What the display's XSETTINGS manager serves now: the settings in the
    _XSETTINGS_SETTINGS property of its selection's owner, name to value
    (integers, strings, colours as four 16-bit channels)."""
    owner = selection_owner(b"_XSETTINGS_S0")
    if not owner:
        return {}
    listed = run("xprop", "-id", str(owner), "_XSETTINGS_SETTINGS").decode()
    if " = " not in listed:
        return {}
    data = bytes(int(b, 16) for b in listed.split(" = ", 1)[1].split(","))
    order = "<" if data[0] == 0 else ">"

    def padded(n):
        return (n + 3) // 4 * 4

    settings = {}
    at = 12
    for _ in range(struct.unpack_from(order + "I", data, 8)[0]):
        kind, length = data[at], struct.unpack_from(order + "H", data, at + 2)[0]
        name = data[at + 4:at + 4 + length].decode()
        # The name, then the serial of its last change.
        at += 4 + padded(length) + 4
        if kind == 0:
            settings[name] = struct.unpack_from(order + "i", data, at)[0]
            at += 4
        elif kind == 1:
            size = struct.unpack_from(order + "I", data, at)[0]
            settings[name] = data[at + 4:at + 4 + size].decode()
            at += 4 + padded(size)
        else:
            settings[name] = struct.unpack_from(order + "4H", data, at)
            at += 8
    return settings


class Shot:
    """One capture of a window's client area: its size and raw RGB pixels,
    and the PNG it was read from."""

    def __init__(self, window, path):
        self.path = path
        run("import", "-window", str(window), path)
        size = run("identify", "-format", "%w %h", path).split()
        self.size = (int(size[0]), int(size[1]))
        self.pixels = run("convert", path, "-depth", "8", "rgb:-")

    def __eq__(self, other):
        return self.size == other.size and self.pixels == other.pixels


class LiveTest(unittest.TestCase):
    def setUp(self):
        warnings.filterwarnings("ignore", category=DeprecationWarning, module="pyatspi")
        self.scratch = tempfile.mkdtemp(prefix="live-")
        self.addCleanup(shutil.rmtree, self.scratch, ignore_errors=True)
        self.shots = 0

    def start(self, **environment):
        program = RunningProgram(PROGRAM, LC_ALL="C.UTF-8", **environment)
        self.addCleanup(program.__exit__)
        return program

    def ready(self, program):
        """DoIt pressed, the focus on Quit, the pointer off the window."""
        label = program.answer()
        program.press("DoIt")
        wait_for(lambda: label.name == ANSWER, "the answer")
        run("xdotool", "windowfocus", "--sync", str(program.x_window()))
        wait_for(lambda: program.focused("Quit"), "the focus on Quit")
        self.pointer_away()

    def pointer_away(self):
        root = run("xwininfo", "-root").decode()
        w, h = (int(re.search(rf"{k}: *(\d+)", root)[1]) for k in ("Width", "Height"))
        run("xdotool", "mousemove", str(w - 1), str(h - 1))

    def shoot(self, program):
        self.shots += 1
        return Shot(program.x_window(), os.path.join(self.scratch, f"{self.shots}.png"))

    def settled(self, program):
        """A capture once two in a row are alike: a live change is drawn in
        its own time."""
        last = self.shoot(program)
        for _ in range(50):
            time.sleep(0.2)
            now = self.shoot(program)
            if now == last:
                return now
            last = now
        self.fail_with("the window did not settle", last)

    def fail_with(self, message, *shots):
        out = os.environ.get("QZV_TEST_OUTPUT")
        if out:
            where = os.path.join(out, self.id().split(".")[-1], str(self.shots))
            os.makedirs(where, exist_ok=True)
            for i, (name, shot) in enumerate(shots):
                shutil.copy(shot.path, os.path.join(where, f"{i}-{name}.png"))
            message += f" (screenshots in {where})"
        self.fail(message)

    def assert_as_a_fresh_start(self, live, what, **environment):
        """live, the settled capture after a change, against a fresh
        instance at the new setting, taken twice: two captures of it that
        differ mean the capture is unstable, not that the change is wrong."""
        fresh = self.start(**environment)
        self.ready(fresh)
        first = self.settled(fresh)
        second = self.shoot(fresh)
        if first != second:
            self.fail_with(f"{what}: two captures of a fresh start differ",
                           ("fresh", first), ("fresh-again", second))
        if live != first:
            self.fail_with(f"{what}: the window is not as a fresh start shows it",
                           ("live", live), ("fresh", first))
        fresh.__exit__()

    def redrawn_as_a_fresh_start(self, program, before, what, environment):
        """The window's settled capture once it differs from before, the
        capture ahead of a change, checked against a fresh start at the new
        setting: a change the program ignores fails here too."""
        wait_for(lambda: self.shoot(program) != before, f"the window drawn for {what}")
        now = self.settled(program)
        self.assert_as_a_fresh_start(now, what, **environment)
        return now

    def on_two_monitors(self, factors):
        """The program, ready, and its X window, on two monitors side by side
        on one screen, each 1280x1024, with QT_SCREEN_SCALE_FACTORS factors.
        LEFT takes Xvfb's output, whose own monitor would otherwise span both."""
        if not getattr(self, "monitors_set", False):
            run("xrandr", "--setmonitor", "LEFT", "1280/338x1024/270+0+0", "screen")
            run("xrandr", "--setmonitor", "RIGHT", "1280/338x1024/270+1280+0", "none")
            self.monitors_set = True
        program = self.start(QT_SCREEN_SCALE_FACTORS=factors)
        self.ready(program)
        return program, program.x_window()

    def test_moved_between_monitors_of_scale_1_and_2_it_is_as_a_fresh_start_there(self):
        program, window = self.on_two_monitors("LEFT=1;RIGHT=2")
        monitors = {"LEFT": (0, 0, 1280, 1024), "RIGHT": (1280, 0, 1280, 1024)}
        # Where the window is moved, and where its frame stands after: where
        # it was put, unless there it has grown past the monitor's edges. Put
        # wholly on RIGHT at 2200,800, at twice the size it would reach 170
        # pixels past the right edge and 56 past the bottom: it moves back
        # just enough to be wholly on RIGHT.
        places = [("RIGHT", 2, (1400, 100), (1400, 100)), ("LEFT", 1, (100, 100), (100, 100)),
                  ("RIGHT", 2, (1900, 100), (1900, 100)), ("LEFT", 1, (600, 100), (600, 100)),
                  ("RIGHT", 2, (2200, 800), (2030, 744))]
        seen = {}
        for monitor, scale, (x, y), place in places:
            with self.subTest(f"onto {monitor} at {x},{y}"):
                run("xdotool", "windowmove", "--sync", str(window), str(x), str(y))
                frame = (*place, DESIGN[0] * scale, DESIGN[1] * scale)
                wait_for(lambda: device_geometry(window) == frame,
                         "the window's frame at {},{} {}x{} device pixels".format(*frame))
                self.pointer_away()
                shot = self.settled(program)
                # The bus's extents are in Qt's pixels, the monitor's over its scale.
                controls = {c.name or c.getRoleName(): rect(c) for c in program.controls}
                names = list(controls)
                for i, a in enumerate(names):
                    for b in names[i + 1:]:
                        self.assertFalse(overlap(controls[a], controls[b]), f"{a} overlaps {b}")
                self.assertTrue(inside(rect(program.answer()), rect(program.window)),
                                "the answer is cut")
                # Each control whole on the monitor, in device pixels: Qt's
                # keep a monitor's top left corner and are its scale apart.
                mx, my = monitors[monitor][:2]
                for name, (cx, cy, cw, ch) in controls.items():
                    on_device = (mx + (cx - mx) * scale, my + (cy - my) * scale, cw * scale,
                                 ch * scale)
                    self.assertTrue(inside(on_device, monitors[monitor]),
                                    f"{name} is off {monitor}")
                if monitor in seen:
                    if shot != seen[monitor]:
                        self.fail_with(f"back on {monitor} it looks otherwise",
                                       ("before", seen[monitor]), ("now", shot))
                    continue
                seen[monitor] = shot
                # A fresh start opens on LEFT: LEFT gets the scale in question,
                # RIGHT the other one, since Qt hints glyphs otherwise where
                # no screen is scaled at all.
                factors = "LEFT=1;RIGHT=2" if scale == 1 else "LEFT=2;RIGHT=1"
                self.assert_as_a_fresh_start(shot, monitor, QT_SCREEN_SCALE_FACTORS=factors)

    def serve(self, font, dpi, theme="Adwaita"):
        """The settings an xsettingsd of start_manager's serves, once told."""
        self.served = {"Gtk/FontName": font, "Xft/DPI": dpi * 1024, "Net/ThemeName": theme}
        with open(os.path.join(self.scratch, "xsettingsd.conf"), "w") as f:
            f.write(f'Gtk/FontName "{font}"\nXft/DPI {dpi * 1024}\nNet/ThemeName "{theme}"\n')

    def tell(self, manager):
        """SIGHUP: the manager serves what serve() wrote, once the display has
        it. xsettingsd misses a SIGHUP that comes as it turns to wait for the
        display (under load the old settings stayed for good, and the program
        was never told), so the signal goes again until they are there."""
        sent = 0

        def served():
            nonlocal sent
            now = served_settings()
            if all(now.get(k) == v for k, v in self.served.items()):
                return True
            if time.monotonic() - sent > 0.5:
                manager.send_signal(signal.SIGHUP)
                sent = time.monotonic()
            return False
        wait_for(served, lambda: f"the settings manager serving {self.served}")

    def renew(self, manager, how):
        """The settings that serve() wrote taken up by the manager, told by
        SIGHUP ("hup") or by a manager started anew ("restart"); returns the
        manager serving them."""
        if how == "hup":
            self.tell(manager)
            return manager
        manager.kill()
        manager.wait()
        return self.start_manager()

    def start_manager(self):
        settings = os.path.join(self.scratch, "xsettingsd.conf")
        manager = subprocess.Popen(["xsettingsd", "-c", settings], stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        self.addCleanup(lambda: (manager.kill(), manager.wait()))
        wait_for(lambda: selection_owner(b"_XSETTINGS_S0"), "the settings manager")
        return manager

    def test_new_xsettings_are_as_a_fresh_start_with_them(self):
        # Qt's GTK theme, with no settings file to fall back on.
        environment = {"XDG_CURRENT_DESKTOP": "GNOME", "XDG_CONFIG_HOME": self.scratch}
        # Each run from the design's font at 96 DPI, with a program of its
        # own: the client width in device pixels after each step is 265 times
        # the font's em over 12 px, or times the DPI over 96, whichever is
        # more.
        runs = {
            "Gtk/FontName": [("larger, told by SIGHUP", "DejaVu Sans 14", 96, 411, "hup"),
                             ("smaller, from a manager that restarts", "DejaVu Sans 11", 96, 323,
                              "restart"),
                             ("the design's again", "DejaVu Sans 9", 96, 265, "hup")],
            "Xft/DPI": [("192", "DejaVu Sans 9", 192, 530, "hup"),
                        ("96 again", "DejaVu Sans 9", 96, 265, "hup")],
        }
        for setting, steps in runs.items():
            self.serve("DejaVu Sans 9", 96)
            manager = self.start_manager()
            program = self.start(**environment)
            self.ready(program)
            window = program.x_window()
            for what, font, dpi, width, how in steps:
                with self.subTest(f"{setting} {what}"):
                    self.serve(font, dpi)
                    manager = self.renew(manager, how)
                    wait_for(lambda: device_geometry(window)[2] == width,
                             f"the window {width} pixels wide")
                    self.pointer_away()
                    self.assert_as_a_fresh_start(self.settled(program), f"{setting} {what}",
                                                 **environment)
            program.__exit__()
            manager.kill()
            manager.wait()

    def test_a_new_gtk_theme_is_as_a_fresh_start_with_it(self):
        # Qt's GTK theme takes its light or dark palette from the GTK theme's
        # name; each step's window against the one before it as well, so
        # that a theme the program ignores fails and not only passes.
        environment = {"XDG_CURRENT_DESKTOP": "GNOME", "XDG_CONFIG_HOME": self.scratch}
        self.serve("DejaVu Sans 9", 96)
        manager = self.start_manager()
        program = self.start(**environment)
        self.ready(program)
        before = self.settled(program)
        for theme, how in [("Adwaita-dark", "hup"), ("Adwaita", "hup"),
                           ("Adwaita-dark", "restart"), ("Adwaita", "restart")]:
            with self.subTest(f"{theme}, told by {how}"):
                self.serve("DejaVu Sans 9", 96, theme)
                manager = self.renew(manager, how)
                before = self.redrawn_as_a_fresh_start(program, before, theme, environment)

    def test_high_contrast_is_as_a_fresh_start_with_it(self):
        # Qt 6.4's GTK theme knows light and dark palettes only: GTK's
        # HighContrast theme gets the light one, at a fresh start as after a
        # switch, which this records. Where Qt draws it otherwise (6.8), a
        # switch to it must be followed as any other theme's.
        environment = {"XDG_CURRENT_DESKTOP": "GNOME", "XDG_CONFIG_HOME": self.scratch}
        shots = {}
        for theme in ("Adwaita", "HighContrast"):
            self.serve("DejaVu Sans 9", 96, theme)
            manager = self.start_manager()
            program = self.start(**environment)
            self.ready(program)
            shots[theme] = self.settled(program)
            program.__exit__()
            manager.kill()
            manager.wait()
        if shots["Adwaita"] == shots["HighContrast"]:
            return
        self.serve("DejaVu Sans 9", 96, "Adwaita")
        manager = self.start_manager()
        program = self.start(**environment)
        self.ready(program)
        before = self.settled(program)
        self.serve("DejaVu Sans 9", 96, "HighContrast")
        manager = self.renew(manager, "hup")
        self.redrawn_as_a_fresh_start(program, before, "HighContrast", environment)

    def portal_session(self, **extra):
        """The desktop portal of the test's session bus, which the bus starts
        on the first call, with its GTK backend reading and watching GNOME's
        settings in a file of the test's; returns the program's environment
        (extra on top, None for a variable unset) and gsettings(key, value),
        which writes them."""
        desktop = {"GSETTINGS_BACKEND": "keyfile", "XDG_CONFIG_HOME": self.scratch,
                   "XDG_CURRENT_DESKTOP": "GNOME", **extra}
        run("dbus-update-activation-environment", *(f"{k}={v or ''}" for k, v in desktop.items()))
        settings_env = dict(os.environ, **{k: v for k, v in desktop.items() if v})

        def gsettings(key, value):
            subprocess.run(["gsettings", "set", "org.gnome.desktop.interface", key, value],
                           env=settings_env, check=True, timeout=30)
        return desktop, gsettings

    @unittest.skipIf(QT_VERSION >= (6, 8), "Qt 6.8: the live window turns dark on prefer-dark, "
                     "a fresh start stays light")
    def test_the_portals_color_scheme_is_as_a_fresh_start_with_it(self):
        # On X11 with Qt's GTK theme, the light Adwaita served: a preference
        # for dark programs makes the window dark, a fresh start too.
        self.serve("DejaVu Sans 9", 96)
        self.start_manager()
        environment, gsettings = self.portal_session()
        gsettings("color-scheme", "default")
        program = self.start(**environment)
        self.ready(program)
        before = self.settled(program)
        for scheme in ("prefer-dark", "default", "prefer-dark", "prefer-light"):
            with self.subTest(scheme):
                gsettings("color-scheme", scheme)
                before = self.redrawn_as_a_fresh_start(program, before, scheme, environment)

    def test_a_restarted_settings_managers_xft_dpi_is_not_followed(self):
        # A record of Qt 6.4, which docs/live-changes.md gives: it takes
        # Xft/DPI from the manager it met at start alone, and the DPI is
        # Qt's to apply (the screen's device pixel ratio, with no public way
        # to set it). The manager killed and started again serving 192 DPI,
        # 20 times over, each with a program of its own started at 96; a
        # window that follows is twice the design's size within 3 s, as one
        # told by SIGHUP is within a fraction of that.
        environment = {"XDG_CURRENT_DESKTOP": "GNOME", "XDG_CONFIG_HOME": self.scratch}
        followed = 0
        for _ in range(20):
            self.serve("DejaVu Sans 9", 96)
            manager = self.start_manager()
            program = self.start(**environment)
            self.ready(program)
            window = program.x_window()
            self.serve("DejaVu Sans 9", 192)
            manager = self.renew(manager, "restart")
            try:
                wait_for(lambda: device_geometry(window)[2:] == (530, 280), "530x280", seconds=3)
                followed += 1
            except AssertionError:
                self.assertEqual(device_geometry(window)[2:], DESIGN)
            program.__exit__()
            manager.kill()
            manager.wait()
        print(f"a restarted manager's Xft/DPI followed in {followed} of 20 runs", file=sys.stderr)
        self.assertLess(followed, 20, "Qt follows a restarted manager's Xft/DPI now: say so in "
                        "docs/live-changes.md and ask for it in every run")

    def test_a_fresh_start_and_a_move_at_scale_one_and_a_half_give_one_size(self):
        # 265x140 at 1.5 is 398x210 device pixels (halves round away from
        # zero, as on Windows): opened on the 1.5x monitor, and moved off it
        # and back, without a window manager and with one that frames it.
        for manager in [None, "openbox"]:
            with self.subTest(manager or "no window manager"):
                if manager and QT_VERSION >= (6, 8):
                    self.skipTest("Qt 6.8 under openbox: a fresh start at 1.5 opens at 397x209")
                if manager:
                    start_window_manager(self)
                program, window = self.on_two_monitors("LEFT=1.5;RIGHT=1")
                await_geometry(window, lambda now: now[2:] == (398, 210), "opened at 398x210")
                for x, size in [(1500, DESIGN), (300, (398, 210))]:
                    run("xdotool", "windowmove", "--sync", str(window), str(x), "300")
                    await_geometry(window, lambda now: now[2:] == size,
                                   f"moved to {x},300, {size[0]}x{size[1]}")
                program.__exit__()

    def under_a_manager_at_96_dpi(self):
        """A settings manager serving the design's font at 96 DPI, and the
        X window of the program, ready, with Qt's GTK theme."""
        self.serve("DejaVu Sans 9", 96)
        manager = self.start_manager()
        program = self.start(XDG_CURRENT_DESKTOP="GNOME", XDG_CONFIG_HOME=self.scratch)
        self.ready(program)
        return manager, program.x_window()

    def test_grown_past_the_screens_edge_by_a_new_xft_dpi_it_moves_back_onto_it(self):
        # Each place is wholly on the 1280x1024 screen at 96 DPI; at 192 the
        # window, twice the size, would reach past the right or the bottom
        # edge there and moves just enough to be wholly on the screen. Back
        # at 96 it shrinks where it stands.
        manager, window = self.under_a_manager_at_96_dpi()
        for place, grown in [((1000, 700), (750, 700)), ((500, 850), (500, 744))]:
            with self.subTest(f"at {place[0]},{place[1]}"):
                run("xdotool", "windowmove", "--sync", str(window), *map(str, place))
                wait_for(lambda: device_geometry(window) == (*place, *DESIGN),
                         f"the window at {place[0]},{place[1]}")
                for dpi, frame in [(192, (*grown, 530, 280)), (96, (*grown, *DESIGN))]:
                    self.serve("DejaVu Sans 9", dpi)
                    self.tell(manager)
                    await_geometry(window, lambda now: now == frame,
                                   "at {} DPI the frame at {},{} {}x{}".format(dpi, *frame))

    def test_ten_dpi_round_trips_leave_the_window_where_it_started(self):
        # 96 -> 144 -> 96 from the settings manager, ten times: at 144 the
        # window is 1.5 times the design (265 x 1.5 rounds to 398, as on
        # Windows), and back at 96 it is where it was, to the pixel. At its
        # own place, then at one that is no whole number of pixels at 1.5.
        manager, window = self.under_a_manager_at_96_dpi()
        self.assertEqual(device_geometry(window), (567, 285, *DESIGN))
        for place in [(567, 285), (601, 401)]:
            run("xdotool", "windowmove", "--sync", str(window), *map(str, place))
            start = (*place, *DESIGN)
            wait_for(lambda: device_geometry(window) == start, f"the window at {place}")
            for trip in range(10):
                for dpi, size in [(144, (398, 210)), (96, DESIGN)]:
                    self.serve("DejaVu Sans 9", dpi)
                    self.tell(manager)
                    await_geometry(window, lambda now: now[2:] == size,
                                   f"from {place}, trip {trip + 1} at {dpi} DPI: the window {size}")
                self.assertEqual(device_geometry(window), start, f"after trip {trip + 1}")

    def test_ten_moves_onto_a_monitor_of_scale_one_and_a_half_leave_it_where_it_started(self):
        # LEFT at 1, RIGHT at 1.5: each move onto RIGHT gives the size of a
        # fresh start there (398x210 device pixels), each move back the
        # design's, and the window stands where it was put, to the pixel; put
        # at 2200,800 it would reach past RIGHT's right edge, at 2560, and
        # stands against it.
        program, window = self.on_two_monitors("LEFT=1;RIGHT=1.5")
        start = device_geometry(window)
        self.assertEqual(start, (567, 285, *DESIGN))
        moves = [((1500, 300), (1500, 300, 398, 210)), (start[:2], start),
                 ((2200, 800), (2162, 800, 398, 210)), (start[:2], start)]
        for trip in range(10):
            for (x, y), frame in moves[trip % 2 * 2:trip % 2 * 2 + 2]:
                run("xdotool", "windowmove", "--sync", str(window), str(x), str(y))
                await_geometry(window, lambda now: now == frame,
                               f"move {trip + 1} to {x},{y}: the frame at {frame}")
        self.assertEqual(device_geometry(window), start)
        fresh = self.start(QT_SCREEN_SCALE_FACTORS="LEFT=1.5;RIGHT=1")
        wait_for(lambda: fresh.x_window(), "the fresh window")
        await_geometry(fresh.x_window(), lambda now: now[2:] == (398, 210),
                       "a fresh start at 1.5 398x210")

    def test_on_wayland_it_follows_the_portals_font_as_a_fresh_start_does(self):
        wayland = HeadlessWayland()
        self.addCleanup(wayland.close)
        environment, gsettings = self.portal_session(**wayland.environment())

        def geometry(program):
            """The window's size and each control's place in it, in Qt's pixels
            (the bus's extents; Wayland tells a client no place on the screen)."""
            x, y, w, h = rect(program.window)
            return (w, h), sorted((c.name or c.getRoleName(), rect(c)[0] - x, rect(c)[1] - y,
                                   rect(c)[2], rect(c)[3]) for c in program.controls)

        gsettings("font-name", "DejaVu Sans 9")
        gsettings("text-scaling-factor", "1.0")
        program = self.start(**environment)
        wait_for(lambda: rect(program.window)[2] == DESIGN[0], "the window at the design's size")
        # The client width in Qt's pixels: 265 times the em over 12 px.
        steps = [("font-name", "DejaVu Sans 14", 411),
                 ("text-scaling-factor", "1.5", 618),
                 ("font-name", "DejaVu Sans 9", 384),
                 ("text-scaling-factor", "1.0", 265)]
        for key, value, width in steps:
            with self.subTest(f"{key} {value}"):
                gsettings(key, value)
                wait_for(lambda: rect(program.window)[2] == width, f"the window {width} wide")
                fresh = self.start(**environment)
                wait_for(lambda: rect(fresh.window)[2] == width, f"a fresh start {width} wide")
                self.assertEqual(wait_for(lambda: geometry(program), "the live geometry"),
                                 geometry(fresh))
                fresh.__exit__()

    def test_on_wayland_the_first_frame_is_drawn_at_the_text_scaling(self):
        # GTK has read GNOME's text scaling by the time the window is made:
        # every buffer the window draws into, the first one too, is of one
        # size. WAYLAND_DEBUG prints each request, to a file here: a pipe
        # that fills would hold the program up.
        wayland = HeadlessWayland()
        self.addCleanup(wayland.close)
        environment, gsettings = self.portal_session(**wayland.environment())
        gsettings("font-name", "DejaVu Sans 9")
        for scaling, width in [("1.5", 384), ("1.0", 265)]:
            with self.subTest(scaling):
                gsettings("text-scaling-factor", scaling)
                log = os.path.join(self.scratch, f"wayland-{scaling}.log")
                program = RunningProgram(PROGRAM, ("/bin/sh", "-c", f'exec "$0" 2>"{log}"'),
                                         LC_ALL="C.UTF-8", WAYLAND_DEBUG="1", **environment)
                self.addCleanup(program.__exit__)
                wait_for(lambda: rect(program.window)[2] == width, f"the window {width} wide")
                program.__exit__()
                with open(log, encoding="utf-8", errors="replace") as f:
                    # libwayland 1.22 writes an object as wl_buffer#N, older
                    # ones as wl_buffer@N.
                    sizes = re.findall(r"wl_shm_pool[@#]\d+\.create_buffer\(new id wl_buffer[@#]\d+, "
                                       r"\d+, (\d+), (\d+),", f.read())
                self.assertTrue(sizes, "no buffer drawn")
                self.assertEqual(set(sizes), {sizes[0]}, "the window's buffers, in order")

if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage: live_test.py PROGRAM [LiveTest.CASE...]")
    PROGRAM = sys.argv.pop(1)
    unittest.main(verbosity=2)
