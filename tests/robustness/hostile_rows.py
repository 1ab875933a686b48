"""The rows of hostile_startup.py: what each start-up meets, and what the
program must do then.

A row is Row(name, setup, status, line, ...):
  name    what the set-up is; also how a row is picked on the command line.
  setup   a function taking the row's Scratch and returning the environment
          changes ({NAME: value}, None removes NAME). Scratch gives a private
          folder (scratch.dir), cleanup(fn), and the fake servers of
          hostile_servers.py.
  status  0: the window must show and Alt+Q end it with 0. 1: the program
          must exit with 1 and no window.
  line    a regular expression that the one line on stderr (for a known or
          a `then` row, one of its lines) must match in full
          (re.fullmatch); None when the row does not look at stderr
          (a row that starts may say why it started without something).
  stalls  True when start-up waits on a party that never answers: SIGTERM
          sent 0.5 s in must then end the program within 100 ms with 0.
  signals [(seconds, signal)...]: each sent that long after the program's
          first instruction (when its handlers show in /proc/PID/status; the
          dynamic loader runs before), in a run of its own, must end the
          program within 100 ms with 0.
  repeat  how many times the row runs (limits that failed now and then).
  limits  {resource.RLIMIT_...: limit} set (soft and hard, as the shell's
          ulimit does) in the program only.
  busy    how many busy loops hold the one CPU the program is pinned to
          (the first of the runner's), from before it starts until its
          window shows.
  stderr  "pipe" (read by the runner) or "broken" (a pipe whose reader
          has gone; only the status is checked then).
  then    None, or a function taking the Scratch that is run once the
          window shows, in place of Alt+Q: the row's status and line are
          then what must follow within 5 s.
  bound   how long the window or the exit may take, in seconds (5 s
          unless the row asks for less, or records a library's wait).
  at_least  how long a known row's library holds the window back: it must
          not come sooner.
  runs    True when start-up waits on parties that all answer and no
          window shows: the program must still run after `bound` seconds,
          and SIGTERM then end it within 100 ms with 0.
  versus  None, or how many times bare Qt's time (the bench's peer, over
          the same set-up, just before) the window may take.
  user    None, or the user and group id the program runs as.
  closes_within  how long Alt+Q may take to end it, in seconds (over a
          slow link, the round trips of the window's close).
  known   None, or why the row's outcome is a library's and not the
          program's: the row then records that outcome as what happens
          (status negative for a death by that signal, whose core is
          allowed), and the reason is printed with it.
"""

import os
import re
import resource
import signal
import struct
import subprocess
import time
from dataclasses import dataclass, field
from typing import Callable, Optional

import fake_bus
from hostile_servers import (Scratch, X_SETUP_START, closing, silent, trickling,
                             terminated_within, wayland_answering_first_only, wayland_error,
                             wayland_garbage,
                             x_answering_first_only, x_answering_setup_then, x_refusing)

# How long the window or the exit may take, unless a row says otherwise.
BOUND = 5.0


@dataclass
class Row:
    name: str
    setup: Callable[[Scratch], dict]
    status: int
    line: Optional[str]
    stalls: bool = False
    repeat: int = 1
    limits: dict = field(default_factory=dict)
    busy: int = 0
    stderr: str = "pipe"
    signals: list = field(default_factory=list)
    then: Optional[Callable[[Scratch], None]] = None
    known: Optional[str] = None
    bound: float = BOUND
    at_least: float = 0.0
    runs: bool = False
    versus: Optional[float] = None
    user: Optional[int] = None
    closes_within: float = 1.0


def none(_scratch):
    return {}


def x_served_by(serve):
    return lambda scratch: {"DISPLAY": scratch.x_display(serve), "WAYLAND_DISPLAY": None,
                            "QT_QPA_PLATFORM": None}


def own_x(screen=None, host=None, **options):
    """A display of the row's own, nothing of the runner's session on it;
    DISPLAY names host (over TCP) and screen when given."""
    def setup(scratch):
        display = scratch.x_server(tcp=host is not None, **options)
        if host is not None:
            display = host + display
        if screen is not None:
            display += f".{screen}"
        return {"DISPLAY": display, "XAUTHORITY": getattr(scratch, "x_authority", None),
                "WAYLAND_DISPLAY": None, "QT_QPA_PLATFORM": None,
                "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": None, "XDG_RUNTIME_DIR": scratch.dir}
    return setup


def proxied_x(delay):
    """The row's own display over TCP, through a proxy that delays each byte
    delay seconds each way."""
    def setup(scratch):
        return {"DISPLAY": scratch.x_over_proxy(delay), "WAYLAND_DISPLAY": None,
                "QT_QPA_PLATFORM": None, "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": None,
                "XDG_RUNTIME_DIR": scratch.dir}
    return setup


def with_window_manager_that_never_maps(scratch):
    env = own_x()(scratch)
    scratch.x_window_manager_that_never_maps()
    return env


def sleeping_before_main(setup, seconds):
    """setup, with a preloaded library whose constructor sleeps before main."""
    def sleeping(scratch):
        library = os.path.join(scratch.dir, "sleep.so")
        code = ("#include <unistd.h>\n"
                f"__attribute__((constructor)) static void sleep_first(void) {{ sleep({seconds}); }}")
        subprocess.run(["cc", "-shared", "-fPIC", "-o", library, "-x", "c", "-"], input=code,
                       text=True, check=True, timeout=60)
        return {**setup(scratch), "LD_PRELOAD": library}
    return sleeping


def still_running_then_terminated(scratch):
    """Start-up waits on parties that all answer: still running 6 s after
    the window, and SIGTERM then ends it."""
    time.sleep(6)
    if scratch.process.poll() is not None:
        scratch.faults.append(f"ended with {scratch.process.returncode} while its parties answered")
    else:
        scratch.faults += terminated_within(scratch.process, 0.1)


def frozen_then_terminated(scratch):
    """The proxy to the display stops forwarding; SIGTERM then."""
    scratch.freeze_x()
    time.sleep(0.5)
    scratch.faults += [f"X frozen: {fault}" for fault in terminated_within(scratch.process, 0.1)]


def tcp_x_served_by(serve):
    def setup(scratch):
        return {"DISPLAY": scratch.tcp_x_display(serve), "WAYLAND_DISPLAY": None,
                "QT_QPA_PLATFORM": None}
    return setup


def on_screen(screen):
    def setup(_scratch):
        display = re.sub(r"\.\d+$", "", os.environ["DISPLAY"])
        return {"DISPLAY": f"{display}.{screen}"}
    return setup


def wayland_served_by(serve, **more):
    return lambda scratch: {**scratch.wayland_socket(serve), "QT_QPA_PLATFORM": None, **more}


def session_bus(mode):
    """The session bus a fake_bus in mode (full-queue: one whose listen queue
    is full)."""
    def setup(scratch):
        address = scratch.full_bus() if mode == "full-queue" else scratch.bus(fake_bus.serve(mode))
        return {"DBUS_SESSION_BUS_ADDRESS": address, **runtime_dir(scratch)}
    return setup


def runtime_dir(scratch):
    """A runtime folder, without which Qt warns on stderr."""
    return {"XDG_RUNTIME_DIR": scratch.dir}


def accessibility_bus(mode, named_by="display"):
    """The accessibility bus a fake_bus in mode, named by the root window's
    AT_SPI_BUS or by the session bus's accessibility service (a fake bus
    that answers everything; the root window then names none)."""
    def setup(scratch):
        address = scratch.bus(fake_bus.serve(mode))
        if named_by == "display":
            scratch.set_root_property("AT_SPI_BUS", address)
            return runtime_dir(scratch)
        scratch.set_root_property("AT_SPI_BUS", None)
        return {"DBUS_SESSION_BUS_ADDRESS": scratch.bus(fake_bus.serve("all-but-none", address)),
                **runtime_dir(scratch)}
    return setup


def on_gnome(setup, without_root_bus=False):
    """setup on a GNOME desktop, for which Qt loads its GTK theme; without
    the root window's AT_SPI_BUS if asked, so that GTK's bridge asks the
    session bus."""
    def gnome(scratch):
        if without_root_bus:
            scratch.set_root_property("AT_SPI_BUS", None)
        return {**setup(scratch), "XDG_CURRENT_DESKTOP": "GNOME", "QT_QPA_PLATFORMTHEME": None}
    return gnome


def left_out(bus, how):
    without = "it and without accessibility" if bus == "session" else "accessibility"
    return (rf"QZV417: the {bus} bus \(unix:path=.*/bus-\d+\) {how}; starting without "
            rf"{without}")


OPEN = r"QZV417: cannot open a window: "
FDS = OPEN + r"Too many open files \(start-up needs 10 file descriptors; the limit is "
XDISPLAY = r'":\d+(\.[-\d]+)?"'
# The liveness watch's bound, 5 s from the request that gets no reply (its
# first comes 0.2 s after the connection), and the runner's own latency.
STALL = 6.0


def stalled(step, display=XDISPLAY):
    return rf"QZV417: the X display {display} did not answer in 5 s, in {step}; ending it"


ROWS = [
    Row("healthy X", none, 0, None),
    Row("X accepts and never answers", x_served_by(silent), 1, stalled("the display check"),
        stalls=True, bound=STALL),
    Row("X answers one byte every 0.2 s", x_served_by(trickling(X_SETUP_START)), 1,
        stalled("the display check"), stalls=True, bound=STALL),
    Row("X closes at once", x_served_by(closing), 1,
        OPEN + rf"tried xcb \(the X display {XDISPLAY} closed the connection\)"),
    Row("X answers the set-up, then nothing", x_served_by(x_answering_setup_then(None)), 1,
        stalled("the display check"), stalls=True, bound=STALL),
    # libxcb takes the promise and waits for the 4 GiB: no complete reply.
    Row("X answers the set-up, then promises a 4 GiB reply",
        x_served_by(x_answering_setup_then(struct.pack("<BxHI24x", 1, 1, 0x3FFFFFFF))), 1,
        stalled("the display check"), bound=STALL),
    Row("X screen -1", on_screen("-1"), 1,
        OPEN + rf"tried xcb \(the X display {XDISPLAY} has no screen -1\)"),
    Row("X screen -2", on_screen("-2"), 1,
        OPEN + rf"tried xcb \(the X display {XDISPLAY} has no screen -2\)"),
    Row("X screen 4294967295", on_screen("4294967295"), 1,
        OPEN + rf"tried xcb \(the X display {XDISPLAY} has no screen 4294967295\)"),
    Row("X screen 1 of two", own_x(screen=1, screens=2), 0, None),
    Row("X screen 2 of two", own_x(screen=2, screens=2), 1,
        OPEN + rf"tried xcb \(the X display {XDISPLAY} has no screen 2\)"),
    Row("X screen 1 of one", on_screen("1"), 1,
        OPEN + rf"tried xcb \(the X display {XDISPLAY} has no screen 1\)"),
    Row("Wayland accepts and never answers, X works", wayland_served_by(silent), 0, None,
        stalls=True),
    Row("Wayland accepts and never answers, alone",
        wayland_served_by(silent, QT_QPA_PLATFORM="wayland"), 1,
        OPEN + r'tried wayland \(the compositor at ".*/wayland-hostile" did not answer in '
        r"1\.5 s\)", stalls=True),
    Row("Wayland closes at once, alone", wayland_served_by(closing, QT_QPA_PLATFORM="wayland"),
        1, OPEN + r'tried wayland \(the compositor at ".*/wayland-hostile" closed the '
        r"connection\)"),
    Row("X over TCP accepts and never answers", tcp_x_served_by(silent), 1,
        stalled("the display check", r'"127\.0\.0\.1:\d+"'), stalls=True, bound=STALL),
    # The display check passes; Qt's own connection then waits in its
    # set-up, bounded as a blocking call from inside QApplication.
    Row("X answers the display check, then stalls Qt's connection",
        x_served_by(x_answering_first_only()), 1, stalled("Qt's start"), stalls=True,
        bound=STALL),
    # However late main comes, the watch's bound is from the stall.
    Row("a constructor sleeps 3 s before main, then X stalls Qt's connection",
        sleeping_before_main(x_served_by(x_answering_first_only()), 3), 1, stalled("Qt's start"),
        stalls=True, bound=3 + STALL),
    Row("X refuses with a reason of newlines and escapes",
        x_served_by(x_refusing(b"go away\nQZV417: forged\x1b[2J")), 1,
        OPEN + rf'tried xcb \(the X display {XDISPLAY} refused the connection: '
        r'"go away\\nQZV417: forged\\x1b\[2J"\)'),
    Row("X's listen queue full", lambda scratch: {"DISPLAY": scratch.full_x_display(),
                                                  "WAYLAND_DISPLAY": None, "QT_QPA_PLATFORM": None},
        1, OPEN + rf"tried xcb \(cannot open the X display {XDISPLAY}: its listen queue is full "
        r"\(the server accepts no one\)\)"),
    Row(":N where only TCP listens", own_x(unix=False), 0, None),
    # Bare Qt needs about 7 s over 50 ms: slow is not stalled.
    *(Row(f"X over a link of {int(delay * 1000)} ms each way", proxied_x(delay), 0, None,
          versus=1.15, bound=bound, closes_within=60 * delay)
      for delay, bound in ((0.05, 40.0), (0.15, 90.0))),
    Row("a window manager that never maps the window", with_window_manager_that_never_maps, 0,
        r'QZV417: still starting after 5 s, in the first frame: waiting for the window manager '
        r'to map the window, and Qt to draw it; (the .* and )?the X display ":\d+"( and the .*)? '
        r'answers?', runs=True, bound=30.0),
    Row("X frozen under the window, then SIGTERM", proxied_x(0), 0, None,
        then=frozen_then_terminated),
    # Qt's X connection reads its events on a thread: without one, no window.
    Row("RLIMIT_NPROC=1, a user with no other process", own_x(), 1,
        OPEN + r"no thread can start \(Resource temporarily unavailable; RLIMIT_NPROC may be too "
        r"low\), and Qt's connections read on threads of their own",
        limits={resource.RLIMIT_NPROC: 1}, user=64123),
    # As ssh -X forwards it: the cookie is the local one, by host name.
    Row("X over TCP on localhost, with a cookie",
        own_x(host="localhost", cookie="00112233445566778899aabbccddeeff"), 0, None),
    Row("X over TCP on 127.0.0.1, with a cookie",
        own_x(host="127.0.0.1", cookie="00112233445566778899aabbccddeeff"), 0, None),
    Row("signals at every moment of a healthy start", none, 0, None,
        signals=[(seconds, number) for seconds in (0, 0.003, 0.01, 0.03, 0.06, 0.1, 0.2, 0.4)
                 for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP)]),
    Row("Wayland speaks no Wayland, alone",
        wayland_served_by(wayland_garbage, QT_QPA_PLATFORM="wayland"), 1,
        OPEN + r'tried wayland \(the compositor at ".*/wayland-hostile" spoke no Wayland\)'),
    # Qt's own connection waits in its first round trip; the watch's next
    # sync on the check's connection goes unanswered.
    Row("Wayland answers the check, then stalls, alone",
        lambda scratch: wayland_served_by(wayland_answering_first_only(),
                                          QT_QPA_PLATFORM="wayland")(scratch), 1,
        r"QZV417: the Wayland compositor did not answer in 5 s, in .*; ending it", stalls=True,
        bound=6.0),
    Row("Wayland listen queue full, alone", wayland_served_by(None, QT_QPA_PLATFORM="wayland"), 1,
        OPEN + r'tried wayland \(the compositor at ".*/wayland-hostile" takes no connection: '
        r"its listen queue is full\)"),
    Row("Wayland refuses with newlines and escapes, alone",
        wayland_served_by(wayland_error("no\n\x1b[31mQZV417: forged"), QT_QPA_PLATFORM="wayland"),
        1, OPEN + r'tried wayland \(the compositor at ".*/wayland-hostile" refused: '
        r'"no\\n\\x1b\[31mQZV417: forged"\)'),
    Row("empty platform list", lambda _s: {"QT_QPA_PLATFORM": ";;;"}, 1,
        OPEN + r'the platform list QT_QPA_PLATFORM=";;;" is empty'),
    Row("20,000-character DISPLAY", lambda _s: {"DISPLAY": ":" + "9" * 20000}, 1,
        OPEN + r'tried xcb \(cannot open the X display ":9{59}…"\)'),
    Row("stderr a broken pipe, X stalls", x_served_by(silent), 1, None, stderr="broken",
        bound=STALL),
    Row("stderr a broken pipe, session bus silent",
        lambda scratch: {"DBUS_SESSION_BUS_ADDRESS": scratch.bus(silent)}, 0, None,
        stderr="broken", repeat=3),
    Row("X that asks for a cookie, given it", own_x(cookie="0123456789abcdef0123456789abcdef"),
        0, None),
    Row("X that asks for a cookie, given another",
        own_x(cookie="0123456789abcdef0123456789abcdef",
              client_cookie="fedcba9876543210fedcba9876543210"), 1,
        OPEN + rf'tried xcb \(the X display {XDISPLAY} refused the connection: ".*"\)'),
    Row("X server dies under the window",
        own_x(), 1, r"The X11 connection broke.*", then=Scratch.kill_x_server, repeat=3),
    *(Row(f"{bus} bus {mode}", setup(mode), 0, left_out(bus, how), stalls=stalls)
      for bus, setup in (("session", session_bus), ("accessibility", accessibility_bus))
      for mode, how, stalls in (
          ("silent", "does not answer", True),
          ("slow", r"did not finish authenticating in 1\.5 s", True),
          ("garbage", "spoke no D-Bus", False),
          ("huge-line", "spoke no D-Bus", False),
          ("close", "closed the connection", False),
          ("pass-fds", "passed file descriptors that were not asked for", False),
          ("stall-hello", r"did not answer Hello in 1\.5 s", True))),
    Row("session bus listen queue full", session_bus("full-queue"), 0,
        left_out("session", "takes no connection: its listen queue is full")),
    Row("session bus answers Hello only", session_bus("hello-only"), 0,
        left_out("session", r"did not answer NameHasOwner in 1\.5 s"), stalls=True),
    Row("session bus answers all but NameHasOwner", session_bus("all-but-NameHasOwner"), 0,
        left_out("session", r"did not answer NameHasOwner in 1\.5 s"), stalls=True),
    Row("session bus answers all but GetAddress", session_bus("all-but-GetAddress"), 0,
        left_out("session", r"did not answer GetAddress in 1\.5 s"), stalls=True),
    # The registry's Hello only: the window in 2 s, and it answers at once.
    Row("accessibility bus answers Hello only", accessibility_bus("hello-only"), 0,
        left_out("accessibility", r"did not answer GetRegisteredEvents in 1\.5 s"),
        stalls=True, bound=2.0),
    Row("accessibility bus from the session bus, stalls at Hello",
        accessibility_bus("stall-hello", named_by="session"), 0,
        left_out("accessibility", r"did not answer Hello in 1\.5 s"), stalls=True),
    Row("accessibility bus from the session bus, answers Hello only",
        accessibility_bus("hello-only", named_by="session"), 0,
        left_out("accessibility", r"did not answer GetRegisteredEvents in 1\.5 s"),
        stalls=True, bound=2.0),
    # Qt's GTK theme starts GTK, whose own bridge connects while Qt loads.
    Row("accessibility bus silent, GTK theme", on_gnome(accessibility_bus("silent")), 0,
        left_out("accessibility", "does not answer"), stalls=True),
    Row("session bus silent, GTK theme, no AT_SPI_BUS", on_gnome(session_bus("silent"), True),
        0, left_out("session", "does not answer"), stalls=True),
    # Every call the checks make is answered; Embed, which registers the
    # program and so cannot be made ahead, is not: Qt waits 25 s for it,
    # frozen, while the buses and the registry still answer.
    Row("accessibility bus answers all but Embed",
        accessibility_bus("all-but-Embed", named_by="session"), 0,
        r"QZV417: still starting after 5 s, in .*; the session bus and the accessibility bus and "
        r"the accessibility registry and .* answer", then=still_running_then_terminated),
    # Qt's own connection, made after the checks, waits in Hello; so does
    # the watch's, whose first round trip goes out 0.2 s after the checks:
    # 5 s after that.
    Row("session bus answers the checks, then stalls", session_bus("first-only"), 1,
        r"QZV417: the session bus did not answer in 5 s, in .*; ending it", stalls=True,
        bound=6.0),
    # Start-up's own threads (the font configuration, the bus check) share
    # the CPU with busy processes here: the window must still come, not wait
    # on a thread that the scheduler starves.
    Row("one CPU, held by four busy loops", none, 0, None, busy=4),
    Row("ulimit -n 5", none, 1, FDS + "5\\)", limits={resource.RLIMIT_NOFILE: 5}, repeat=5),
    # Bare Qt shows a window here that freezes at its next paint.
    Row("ulimit -n 9", none, 1, FDS + "9\\)", limits={resource.RLIMIT_NOFILE: 9}, repeat=5),
    Row("ulimit -n 10", none, 0, None, limits={resource.RLIMIT_NOFILE: 10}, repeat=10),
    # The check's socket and the font thread's files are closed before Qt
    # opens its own: GLib aborted here once in 34 starts while they were not.
    Row("ulimit -n 10, accessibility bus on", lambda _s: {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"},
        0, None, limits={resource.RLIMIT_NOFILE: 10}, repeat=50),
    Row("ulimit -v 400000", none, 0, None, limits={resource.RLIMIT_AS: 400000 * 1024}, repeat=5),
    # Here fontconfig crashed on the font configuration's thread, while
    # bare Qt, reading it on its GUI thread, started.
    Row("ulimit -v 120000", none, 0, None, limits={resource.RLIMIT_AS: 120000 * 1024}, repeat=5),
    # Below this Qt either cannot map its xcb plugin or cannot start its
    # D-Bus thread, for which it would wait for ever: the bus check's own
    # thread, started first, cannot start either, and the program says so.
    Row("ulimit -v 90000", none, 1,
        OPEN + r"no thread can be started \(Resource temporarily unavailable\), and Qt needs one "
        r"for D-Bus", limits={resource.RLIMIT_AS: 90000 * 1024}, repeat=3),
]
