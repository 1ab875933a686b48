#!/usr/bin/python3
"""hostile_startup.py PROGRAM [ROW...]: the built program started against
displays, buses and limits that misbehave, one row of ROWS each, on the
display that tests/with-display gives it. Without ROW names every row runs.

A row is Row(name, setup, status, line, ...):
  name    what the set-up is; also how a row is picked on the command line.
  setup   a function taking the row's Scratch and returning the environment
          changes ({NAME: value}, None removes NAME). Scratch gives a private
          folder (scratch.dir), cleanup(fn), and the fake servers below.
  status  0: the window must show and Alt+Q end it with 0. 1: the program
          must exit with 1 and no window.
  line    a regular expression that the one line on stderr (for a known or
          a `then` row, one of its lines) must match in full (re.fullmatch); None when the row does not look at stderr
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
  stderr  "pipe" (read by the runner) or "broken" (a pipe whose reader
          has gone; only the status is checked then).
  then    None, or a function taking the Scratch that is run once the
          window shows, in place of Alt+Q: the row's status and line are
          then what must follow within 5 s.
  bound   how long the window or the exit may take, in seconds (5 s
          unless the row asks for less, or records a library's wait).
  at_least  how long a known row's library holds the window back: it must
          not come sooner.
  known   None, or why the row's outcome is a library's and not the
          program's: the row then records that outcome as what happens
          (status negative for a death by that signal, whose core is
          allowed), and the reason is printed with it.

Every run checks: the window or the exit within 5 s; the status; no death
by a signal and no core file (RLIMIT_CORE unlimited, cwd the scratch
folder); one line on stderr matching `line`.
"""

import os
import re
import resource
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time
from dataclasses import dataclass, field
from typing import Callable, Optional

import fake_bus

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from process_environment import environment  # noqa: E402

CAPTION = "QZV417, vers 07 Oct 17"
BOUND = 5.0
PROGRAM = None


def display_number_free(number):
    """True when no X server has display :number. A socket that a killed
    server left behind (no lock file, nobody listening) does not count: the
    next server removes it."""
    if os.path.exists(f"/tmp/.X{number}-lock"):
        return False
    path = f"/tmp/.X11-unix/X{number}"
    if not os.path.exists(path):
        return True
    with socket.socket(socket.AF_UNIX) as probe:
        try:
            probe.connect(path)
        except OSError:
            return True
    return False


def end_x_server(xvfb, number):
    """Ends a row's Xvfb; where it was killed under the window, also what it
    could not remove itself, so that runs do not use up the numbers."""
    if xvfb.poll() is None:
        xvfb.terminate()
        try:
            xvfb.wait(timeout=5)
        except subprocess.TimeoutExpired:
            xvfb.kill()
            xvfb.wait()
    lock = f"/tmp/.X{number}-lock"
    try:
        with open(lock) as file:
            ours = file.read().strip() == str(xvfb.pid)
    except OSError:
        ours = False
    for path in (f"/tmp/.X11-unix/X{number}", lock) if ours else ():
        try:
            os.unlink(path)
        except OSError:
            pass


class Scratch:
    """A folder of the row's own, the fake servers it starts, and what is
    to be undone after it."""

    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix="hostile-")
        self._cleanups = []
        # Where the runner looks for the window: its own display, not the
        # row's, which may stall.
        self.screen = dict(os.environ)

    def cleanup(self, function):
        self._cleanups.append(function)

    def close(self):
        for function in reversed(self._cleanups):
            function()
        shutil.rmtree(self.dir, ignore_errors=True)

    def tcp_x_display(self, serve):
        """An X display on 127.0.0.1 served by serve."""
        for number in range(600, 700):
            try:
                self.server(lambda s, n=number: s.bind(("127.0.0.1", 6000 + n)), serve,
                            family=socket.AF_INET)
            except OSError:
                continue
            return f"127.0.0.1:{number}"
        raise AssertionError("no free X display port")

    def server(self, bind, serve, family=socket.AF_UNIX):
        """A socket server bound by bind(sock) whose every connection
        is given to serve(conn) on a thread of its own."""
        listener = socket.socket(family)
        try:
            bind(listener)
        except OSError:
            listener.close()
            raise
        listener.listen(16)
        stop = threading.Event()

        def accept():
            listener.settimeout(0.05)
            while not stop.is_set():
                try:
                    conn, _ = listener.accept()
                except (socket.timeout, OSError):
                    continue
                threading.Thread(target=serve, args=(conn, stop), daemon=True).start()

        thread = threading.Thread(target=accept, daemon=True)
        thread.start()
        self.cleanup(lambda: (stop.set(), thread.join(), listener.close()))

    def x_display(self, serve):
        """An X display number of the row's own, served by serve: on the
        abstract socket that libxcb tries first on Linux."""
        for number in range(600, 700):
            try:
                self.server(lambda s, n=number: s.bind(f"\0/tmp/.X11-unix/X{n}"), serve)
            except OSError:
                continue
            if display_number_free(number):
                return f":{number}"
        raise AssertionError("no free X display number")

    def x_server(self, cookie=None, client_cookie=None, screens=1, tcp=False):
        """A display of the row's own (Xvfb), to be killed under the window by
        kill_x_server. With a cookie the server takes only clients that
        present it; client_cookie is what XAUTHORITY then gives the program
        (by default the same)."""
        options = []
        if cookie:
            number = next(n for n in range(700, 800) if display_number_free(n))
            server_auth = os.path.join(self.dir, "server.auth")
            client_auth = os.path.join(self.dir, "client.auth")
            for path, value in ((server_auth, cookie), (client_auth, client_cookie or cookie)):
                subprocess.run(["xauth", "-q", "-f", path, "add",
                                f"{socket.gethostname()}/unix:{number}",
                                "MIT-MAGIC-COOKIE-1", value], check=True, timeout=10,
                               stderr=subprocess.DEVNULL)
            self.x_authority = self.screen["XAUTHORITY"] = client_auth
            options = [f":{number}", "-auth", server_auth]
        for screen in range(screens):
            options += ["-screen", str(screen), "640x480x24" if screen else "1280x1024x24"]
        read_end, write_end = os.pipe()
        listen = ["-listen", "tcp"] if tcp else ["-nolisten", "tcp"]
        self._xvfb = subprocess.Popen(["Xvfb", *options, "-displayfd", str(write_end), *listen,
                                       "-noreset"], pass_fds=[write_end],
                                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as displayfd:
            number = displayfd.readline().strip()
        self.cleanup(lambda: end_x_server(self._xvfb, number))
        self.screen["DISPLAY"] = f":{number}"
        return f":{number}"

    def kill_x_server(self):
        self._xvfb.kill()

    def set_root_property(self, name, value):
        """Sets the root window's STRING property name (removes it for None),
        as an accessibility bus launcher sets AT_SPI_BUS; put back after."""
        shown = subprocess.run(["xprop", "-root", name], capture_output=True, text=True,
                               timeout=10).stdout
        found = re.search(r'= "(.*)"', shown)
        def put(to):
            command = (["xprop", "-root", "-remove", name] if to is None else
                       ["xprop", "-root", "-f", name, "8s", "-set", name, to])
            subprocess.run(command, check=True, timeout=10)
        put(value)
        self.cleanup(lambda: put(found and found.group(1)))

    def bus(self, serve):
        """A D-Bus address served by serve."""
        path = os.path.join(self.dir, f"bus-{len(self._cleanups)}")
        self.server(lambda s: s.bind(path), serve)
        return f"unix:path={path}"

    def wayland_socket(self, serve):
        """A Wayland socket in a runtime folder of the row's own: the
        environment that names it."""
        runtime = os.path.join(self.dir, "runtime")
        os.makedirs(runtime, mode=0o700, exist_ok=True)
        self.server(lambda s: s.bind(os.path.join(runtime, "wayland-hostile")), serve)
        return {"XDG_RUNTIME_DIR": runtime, "WAYLAND_DISPLAY": "wayland-hostile"}


# How fake servers behave on a connection: each takes it and a stop event.
def silent(conn, stop):
    """Takes the connection and never reads or answers."""
    stop.wait()
    conn.close()


def closing(conn, _stop):
    conn.close()


def trickling(data):
    """Answers with data, one byte every 0.2 s: each byte comes well within
    any per-read timeout."""
    def serve(conn, stop):
        for byte in data:
            if stop.wait(0.2):
                break
            try:
                conn.send(bytes([byte]))
            except OSError:
                break
        stop.wait()
        conn.close()
    return serve


# The start of an X server's successful set-up reply (protocol 11.0) that
# promises 100 more 4-byte units it never sends in full.
X_SETUP_START = bytes([1, 0, 11, 0, 0, 0, 100, 0]) + bytes(16)


def x_setup_reply():
    """A successful set-up reply (little-endian) with one screen of one
    depth and one visual, root window 0x100."""
    vendor = b"hostile\0"
    fixed = struct.pack("<IIIIHHBBBBBBBB4x", 0, 0x200000, 0x1FFFFF, 0, len(vendor), 0xFFFF, 1, 1,
                        0, 0, 32, 32, 8, 255)
    pixmap_format = struct.pack("<BBB5x", 24, 32, 32)
    screen = struct.pack("<IIIIIHHHHHHIBBBB", 0x100, 0x20, 0xFFFFFF, 0, 0, 640, 480, 170, 130, 1,
                         1, 0x21, 0, 0, 24, 1)
    depth = struct.pack("<BxH4x", 24, 1)
    visual = struct.pack("<IBBHIII4x", 0x21, 4, 8, 256, 0xFF0000, 0xFF00, 0xFF)
    body = fixed + vendor + pixmap_format + screen + depth + visual
    return struct.pack("<BxHHH", 1, 11, 0, len(body) // 4) + body


def x_answering_setup_then(answer):
    """Answers the connection set-up, then sends answer (bytes, or None
    for nothing) to the first request."""
    def serve(conn, stop):
        try:
            conn.settimeout(5)
            request = conn.recv(12)
            name, data = struct.unpack("<HH", request[6:10])
            pad = lambda n: (n + 3) // 4 * 4
            conn.recv(pad(name) + pad(data) or 1, socket.MSG_DONTWAIT) if name or data else None
            conn.sendall(x_setup_reply())
            conn.recv(4096)
            if answer is not None:
                conn.sendall(answer)
        except OSError:
            pass
        stop.wait()
        conn.close()
    return serve


def x_answering_first_only():
    """Answers the first connection's set-up and its AT_SPI_BUS lookup (no
    such atom), as a server would; takes every later one and says nothing."""
    answered = []
    no_atom = struct.pack("<BxHII20x", 1, 1, 0, 0)

    def serve(conn, stop):
        if answered:
            silent(conn, stop)
        else:
            answered.append(conn)
            x_answering_setup_then(no_atom)(conn, stop)
    return serve


@dataclass
class Row:
    name: str
    setup: Callable[[Scratch], dict]
    status: int
    line: Optional[str]
    stalls: bool = False
    repeat: int = 1
    limits: dict = field(default_factory=dict)
    stderr: str = "pipe"
    signals: list = field(default_factory=list)
    then: Optional[Callable[[Scratch], None]] = None
    known: Optional[str] = None
    bound: float = BOUND
    at_least: float = 0.0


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
    """The session bus a fake_bus in mode."""
    return lambda scratch: {"DBUS_SESSION_BUS_ADDRESS": scratch.bus(fake_bus.serve(mode)),
                            **runtime_dir(scratch)}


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

ROWS = [
    Row("healthy X", none, 0, None),
    Row("X accepts and never answers", x_served_by(silent), 1,
        OPEN + rf"tried xcb \(the X display {XDISPLAY} did not answer in 1\.5 s\)", stalls=True),
    Row("X answers one byte every 0.2 s", x_served_by(trickling(X_SETUP_START)), 1,
        OPEN + rf"tried xcb \(the X display {XDISPLAY} did not answer in 1\.5 s\)", stalls=True),
    Row("X closes at once", x_served_by(closing), 1,
        OPEN + rf"tried xcb \(the X display {XDISPLAY} closed the connection\)"),
    Row("X answers the set-up, then nothing", x_served_by(x_answering_setup_then(None)), 1,
        OPEN + rf"tried xcb \(the X display {XDISPLAY} did not answer in 1\.5 s\)", stalls=True),
    Row("X answers the set-up, then promises a 4 GiB reply",
        x_served_by(x_answering_setup_then(struct.pack("<BxHI24x", 1, 1, 0x3FFFFFFF))), 1,
        OPEN + rf"tried xcb \(the X display {XDISPLAY} sent what its protocol does not allow\)"),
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
        OPEN + r'tried xcb \(the X display "127\.0\.0\.1:\d+" did not answer in 1\.5 s\)',
        stalls=True),
    # The display check passes; Qt's own connection then waits in
    # xcb_connect, which nothing outside can bound: the watchdog's row.
    Row("X answers the display check, then stalls Qt's connection",
        x_served_by(x_answering_first_only()), 1,
        r"QZV417: start-up took more than 5 s, in Qt's start; ending it", stalls=True),
    # As ssh -X forwards it: the cookie is the local one, by host name.
    Row("X over TCP on localhost, with a cookie",
        own_x(host="localhost", cookie="00112233445566778899aabbccddeeff"), 0, None),
    Row("X over TCP on 127.0.0.1, with a cookie",
        own_x(host="127.0.0.1", cookie="00112233445566778899aabbccddeeff"), 0, None),
    Row("signals at every moment of a healthy start", none, 0, None,
        signals=[(seconds, number) for seconds in (0, 0.003, 0.01, 0.03, 0.06, 0.1, 0.2, 0.4)
                 for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP)]),
    Row("empty platform list", lambda _s: {"QT_QPA_PLATFORM": ";;;"}, 1,
        OPEN + r'the platform list QT_QPA_PLATFORM=";;;" is empty'),
    Row("20,000-character DISPLAY", lambda _s: {"DISPLAY": ":" + "9" * 20000}, 1,
        OPEN + r'tried xcb \(cannot open the X display ":9{59}…"\)'),
    Row("stderr a broken pipe, X stalls", x_served_by(silent), 1, None, stderr="broken"),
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
          ("stall-hello", r"did not answer Hello in 1\.5 s", True))),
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
    # program and so cannot be made ahead, is not: Qt waits for it, frozen.
    Row("accessibility bus answers all but Embed",
        accessibility_bus("all-but-Embed", named_by="session"), 1,
        r"QZV417: start-up took more than 5 s, in .*; ending it", then=lambda _scratch: None,
        known="the window shows and Qt waits 25 s for the registry's Embed as it makes its "
        "widgets: the start-up watchdog ends it"),
    Row("ulimit -n 5", none, 1, FDS + "5\\)", limits={resource.RLIMIT_NOFILE: 5}, repeat=5),
    # Bare Qt shows a window here that freezes at its next paint.
    Row("ulimit -n 9", none, 1, FDS + "9\\)", limits={resource.RLIMIT_NOFILE: 9}, repeat=5),
    Row("ulimit -n 10", none, 0, None, limits={resource.RLIMIT_NOFILE: 10}, repeat=10),
    Row("ulimit -v 400000", none, 0, None, limits={resource.RLIMIT_AS: 400000 * 1024}, repeat=5),
    # Here fontconfig crashed on the font configuration's thread, while
    # bare Qt, reading it on its GUI thread, started.
    Row("ulimit -v 120000", none, 0, None, limits={resource.RLIMIT_AS: 120000 * 1024}, repeat=5),
    # Between these two the outcome follows the binary's own size: Qt either
    # cannot map its xcb plugin (below) or starts without its D-Bus thread
    # (QThread::start fails), so no row pins it.
    Row("ulimit -v 90000", none, -signal.SIGABRT,
        r'qt\.qpa\.plugin: Could not load the Qt platform plugin "xcb".*',
        limits={resource.RLIMIT_AS: 90000 * 1024}, repeat=3,
        known="Qt's plugin loader aborts when dlopen cannot map the xcb plugin"),
]


def shortened(text):
    text = repr(text)
    return text if len(text) <= 300 else text[:300] + f"... ({len(text)} characters)"


def window_of(pid, env):
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--all", "--pid", str(pid),
                            "--name", f"^{CAPTION}$"], capture_output=True, text=True,
                           timeout=10, env=env).stdout.split()
    return int(found[0]) if found else None


def start(row, env, scratch):
    def limit():
        resource.setrlimit(resource.RLIMIT_CORE, (resource.RLIM_INFINITY,
                                                  resource.RLIM_INFINITY))
        for which, soft in row.limits.items():
            # Both, as the shell's ulimit sets them.
            resource.setrlimit(which, (soft, soft))
    stderr = subprocess.PIPE
    if row.stderr == "broken":
        read_end, stderr = os.pipe()
        os.close(read_end)
    process = subprocess.Popen([PROGRAM], env=env, cwd=scratch.dir, stdin=subprocess.DEVNULL,
                               stdout=subprocess.PIPE, stderr=stderr, text=True,
                               preexec_fn=limit)
    if row.stderr == "broken":
        os.close(stderr)
    return process


def one_run(row):
    """Runs the row once; the faults found, as lines."""
    scratch = Scratch()
    process = None
    faults = []
    try:
        env = environment(row.setup(scratch))
        began = time.monotonic()
        process = start(row, env, scratch)
        window = None
        while time.monotonic() - began < row.bound:
            if process.poll() is not None:
                break
            window = window_of(process.pid, scratch.screen)
            if window:
                break
            time.sleep(0.05)
        took = time.monotonic() - began
        if window and row.then:
            row.then(scratch)
            try:
                process.wait(timeout=BOUND)
            except subprocess.TimeoutExpired:
                faults.append(f"did not end within {BOUND} s after the window")
        elif window:
            if took < row.at_least:
                faults.append(f"a window at {took:.2f} s, before {row.at_least} s")
            if row.status != 0:
                faults.append(f"a window at {took:.2f} s; expected exit {row.status}")
            subprocess.run(["xdotool", "windowfocus", "--sync", str(window), "key",
                            "--clearmodifiers", "alt+q"], timeout=10, check=False,
                           env=scratch.screen)
            try:
                process.wait(timeout=1)
            except subprocess.TimeoutExpired:
                faults.append("Alt+Q did not end it within 1 s")
        else:
            # The runner's own latency: its polls, and the process's start
            # before the program's first instruction.
            try:
                process.wait(timeout=0.25)
            except subprocess.TimeoutExpired:
                faults.append(f"neither a window nor an exit within {row.bound} s")
        killed = process.poll() is None
        if killed:
            process.kill()
        _, err = process.communicate()
        status = process.returncode
        if status < 0 and not killed and not row.known:
            faults.append(f"killed by {signal.Signals(-status).name}")
        elif status != row.status and not faults:
            faults.append(f"exit {status} at {took:.2f} s; expected {row.status}; stderr "
                          f"{shortened(err)}")
        cores = [f for f in os.listdir(scratch.dir) if f.startswith("core")]
        if cores and not row.known:
            faults.append(f"left {cores}")
        if row.stderr == "pipe" and row.line is not None:
            lines = (err or "").splitlines()
            # A library that fails, and Qt and Xlib's handler after a broken
            # display, say more (what failed first, the I/O error): one of
            # the lines counts.
            if row.known or row.then:
                lines = [line for line in lines if re.fullmatch(row.line, line)][:1]
            if len(lines) != 1 or not re.fullmatch(row.line, lines[0]):
                faults.append(f"stderr {shortened(err)} does not match {row.line!r}")
    finally:
        if process is not None and process.poll() is None:
            process.kill()
            process.wait()
        scratch.close()
    return faults


def first_instruction(process):
    """When the program's own code had run its first instruction: SIGTERM
    is caught from then on."""
    deadline = time.monotonic() + 5
    while time.monotonic() < deadline:
        try:
            with open(f"/proc/{process.pid}/status", encoding="ascii") as status:
                caught = re.search(r"^SigCgt:\s*([0-9a-f]+)$", status.read(), re.M)
            if os.readlink(f"/proc/{process.pid}/exe") == PROGRAM and caught and \
                    int(caught[1], 16) & (1 << (signal.SIGTERM - 1)):
                return time.monotonic()
        except OSError:
            pass
        time.sleep(0.0002)
    return None


def signal_run(row, seconds, number):
    """number sent seconds into the row: the faults found."""
    scratch = Scratch()
    process = None
    try:
        env = environment(row.setup(scratch))
        process = start(row, env, scratch)
        began = time.monotonic()
        if row.signals:
            began = first_instruction(process)
            if began is None:
                return ["the program never caught SIGTERM"]
        time.sleep(max(0.0, began + seconds - time.monotonic()))
        if process.poll() is not None:
            return [f"ended with {process.returncode} before the signal"]
        sent = time.monotonic()
        process.send_signal(number)
        try:
            process.wait(timeout=5)
        except subprocess.TimeoutExpired:
            return ["it did not end within 5 s"]
        took = time.monotonic() - sent
        faults = []
        if process.returncode != 0:
            faults.append(f"status {process.returncode}")
        if took > 0.1:
            faults.append(f"it took {took * 1000:.0f} ms to end")
        return faults
    finally:
        if process is not None:
            if process.poll() is None:
                process.kill()
            process.communicate()
        scratch.close()


def sanitizers_cannot(row):
    """Why a sanitizer build (the linux-asan tree's tests set ASAN_OPTIONS)
    cannot run the row, if it cannot."""
    if "ASAN_OPTIONS" not in os.environ:
        return None
    if resource.RLIMIT_AS in row.limits:
        return "AddressSanitizer reserves its shadow memory beyond any such limit"
    if resource.RLIMIT_NOFILE in row.limits and row.status == 0:
        # It tests memory by writing it to a pipe of its own.
        return "UBSan's vptr check needs descriptors of its own once the program runs"
    return None


def main():
    global PROGRAM
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    PROGRAM = os.path.abspath(sys.argv[1])
    wanted = sys.argv[2:]
    unknown = [name for name in wanted if name not in {row.name for row in ROWS}]
    if unknown:
        sys.exit(f"no such rows: {unknown}")
    failed = 0
    for row in ROWS:
        if wanted and row.name not in wanted:
            continue
        why = sanitizers_cannot(row)
        if why:
            print(f"skip {row.name}: {why}", flush=True)
            continue
        faults = []
        for run in range(row.repeat):
            faults += [f"run {run + 1}: {fault}" for fault in one_run(row)]
        sent = [(0.5, signal.SIGTERM)] if row.stalls else []
        for seconds, number in sent + row.signals:
            faults += [f"{number.name} at {seconds} s: {fault}"
                       for fault in signal_run(row, seconds, number)]
        note = f" (known: {row.known})" if row.known else ""
        print(f"{'FAIL' if faults else 'ok  '} {row.name}{note}", flush=True)
        for fault in faults:
            print(f"       {fault}", flush=True)
        failed += bool(faults)
    print(f"{failed} of the rows failed" if failed else "every row held")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
