"""The private folder of a row of hostile_startup.py and the fake X and
Wayland servers it starts: sockets that stall, close, trickle or answer
only part of the X connection set-up."""

import os
import queue
import signal
import re
import shutil
import socket
import struct
import subprocess
import tempfile
import threading
import time

import fake_bus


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
        # The program under test, once started, and what a `then` found.
        self.process = None
        self.faults = []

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

    def full_x_display(self):
        """An X display whose abstract socket takes no one: a listen queue of
        one, filled, and never accepted."""
        for number in range(600, 700):
            listener = socket.socket(socket.AF_UNIX)
            try:
                listener.bind(f"\0/tmp/.X11-unix/X{number}")
            except OSError:
                listener.close()
                continue
            listener.listen(0)
            queued = []
            while True:
                client = socket.socket(socket.AF_UNIX)
                client.setblocking(False)
                queued.append(client)
                try:
                    client.connect(f"\0/tmp/.X11-unix/X{number}")
                except BlockingIOError:
                    break
            self.cleanup(lambda: [s.close() for s in [listener, *queued]])
            return f":{number}"
        raise AssertionError("no free X display number")

    def x_over_proxy(self, delay, **options):
        """A display of the row's own reached over TCP through a proxy that
        holds each byte delay seconds each way; freeze_x stops it."""
        number = self.x_server(tcp=True, **options)[1:]
        proxy = DelayingProxy(6000 + int(number), delay)
        self._proxy = proxy
        for port in range(600, 700):
            try:
                self.server(lambda s, p=port: (s.setsockopt(socket.SOL_SOCKET,
                                                            socket.SO_REUSEADDR, 1),
                                               s.bind(("127.0.0.1", 6000 + p))),
                            proxy.serve, family=socket.AF_INET)
            except OSError:
                continue
            return f"127.0.0.1:{port}"
        raise AssertionError("no free X display port")

    def freeze_x(self):
        self._proxy.frozen.set()

    def x_window_manager_that_never_maps(self):
        """Takes SubstructureRedirect on the root window of the row's own
        display, as a window manager does, and then ignores every MapRequest."""
        number = self.screen["DISPLAY"][1:]
        conn = socket.socket(socket.AF_UNIX)
        conn.connect(f"\0/tmp/.X11-unix/X{number}")
        conn.sendall(struct.pack("<BxHHHH2x", ord("l"), 11, 0, 0, 0))
        header = receive(conn, 8)
        body = receive(conn, struct.unpack_from("<H", header, 6)[0] * 4)
        assert header[0] == 1, "the X server refused the window manager"
        vendor, formats = struct.unpack_from("<H", body, 16)[0], body[21]
        root = struct.unpack_from("<I", body, 32 + (vendor + 3) // 4 * 4 + 8 * formats)[0]
        # ChangeWindowAttributes(root, event-mask: SubstructureRedirect), then
        # GetInputFocus, whose reply (not an error) says it was granted.
        conn.sendall(struct.pack("<BxHIII", 2, 4, root, 0x800, 0x100000) +
                     struct.pack("<BxH", 43, 1))
        assert receive(conn, 32)[0] == 1, "another window manager runs"
        stop = threading.Event()

        def ignore():
            conn.settimeout(0.05)
            while not stop.is_set():
                try:
                    if not conn.recv(4096):
                        break
                except socket.timeout:
                    continue
                except OSError:
                    break
        thread = threading.Thread(target=ignore, daemon=True)
        thread.start()
        self.cleanup(lambda: (stop.set(), thread.join(), conn.close()))

    def x_server(self, cookie=None, client_cookie=None, screens=1, tcp=False, unix=True):
        """A display of the row's own (Xvfb), to be killed under the window by
        kill_x_server. With a cookie the server takes only clients that
        present it; client_cookie is what XAUTHORITY then gives the program
        (by default the same)."""
        options = []
        tcp = tcp or not unix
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
        if not unix and not cookie:
            # -displayfd finds a free number by its local sockets only.
            options = [f":{next(n for n in range(700, 800) if display_number_free(n))}"]
        for screen in range(screens):
            options += ["-screen", str(screen), "640x480x24" if screen else "1280x1024x24"]
        read_end, write_end = os.pipe()
        listen = ["-listen", "tcp"] if tcp else ["-nolisten", "tcp"]
        if not unix:
            listen += ["-nolisten", "unix", "-nolisten", "local"]
        self._xvfb = subprocess.Popen(["Xvfb", *options, "-displayfd", str(write_end), *listen,
                                       "-noreset"], pass_fds=[write_end],
                                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as displayfd:
            number = displayfd.readline().strip()
        if not unix:
            wait_for_port(6000 + int(number))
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

    def full_socket(self, path):
        """A Unix socket at path whose listen queue is full."""
        listener = socket.socket(socket.AF_UNIX)
        listener.bind(path)
        queued = fake_bus.full_queue(listener)
        self.cleanup(lambda: [s.close() for s in [*queued, listener]])

    def full_bus(self):
        """A D-Bus address whose socket's listen queue is full."""
        path = os.path.join(self.dir, f"bus-{len(self._cleanups)}")
        self.full_socket(path)
        return f"unix:path={path}"

    def wayland_socket(self, serve):
        """A Wayland socket in a runtime folder of the row's own: the
        environment that names it. Served by serve, or with its listen
        queue full for None."""
        runtime = os.path.join(self.dir, "runtime")
        os.makedirs(runtime, mode=0o700, exist_ok=True)
        path = os.path.join(runtime, "wayland-hostile")
        if serve is None:
            self.full_socket(path)
        else:
            self.server(lambda s: s.bind(path), serve)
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
    def serve(conn, stop, request=None):
        try:
            conn.settimeout(5)
            request = request or conn.recv(12)
            if len(request) < 12:
                conn.close()
                return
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
    such atom), as a server would; takes every later one and says nothing.
    A connection that closes before its set-up request is none of them."""
    answered = []
    no_atom = struct.pack("<BxHII20x", 1, 1, 0, 0)

    def serve(conn, stop):
        if answered:
            silent(conn, stop)
            return
        request = conn.recv(12)
        if len(request) < 12:
            conn.close()
        else:
            answered.append(conn)
            x_answering_setup_then(no_atom)(conn, stop, request)
    return serve


def wayland_garbage(conn, stop):
    """Answers as a web server would: no Wayland event starts so."""
    try:
        conn.recv(4096)
        conn.sendall(b"HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n" * 4)
    except OSError:
        pass
    stop.wait()
    conn.close()


def wayland_answering_first_only():
    """Answers the first connection's first round trip (the registry, then a
    sync: wl_callback 3's done), and then nothing; takes every later
    connection and says nothing."""
    answered = []

    def serve(conn, stop):
        if not answered:
            answered.append(conn)
            try:
                conn.recv(4096)
                conn.sendall(struct.pack("<III", 3, 12 << 16, 1))
            except OSError:
                pass
        stop.wait()
        conn.close()
    return serve


def wayland_error(text):
    """Answers the first requests with wl_display.error (object 1, code 1,
    text), as a compositor refuses a client."""
    raw = text.encode() + b"\0"
    body = struct.pack("<III", 1, 1, len(raw)) + raw + bytes(-len(raw) % 4)

    def serve(conn, stop):
        try:
            conn.recv(4096)
            conn.sendall(struct.pack("<II", 1, (8 + len(body)) << 16) + body)
        except OSError:
            pass
        stop.wait()
        conn.close()
    return serve


def wait_for_port(port):
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline:
        try:
            socket.create_connection(("127.0.0.1", port), timeout=1).close()
            return
        except OSError:
            time.sleep(0.05)
    raise AssertionError(f"nothing listens on port {port}")


def receive(conn, size):
    data = b""
    while len(data) < size:
        more = conn.recv(size - len(data))
        if not more:
            raise OSError("closed")
        data += more
    return data


def x_refusing(reason):
    """Refuses every connection set-up with reason."""
    def serve(conn, stop):
        try:
            conn.settimeout(5)
            conn.recv(4096)
            padded = reason + bytes(-len(reason) % 4)
            conn.sendall(struct.pack("<BBHHH", 0, len(reason), 11, 0, len(padded) // 4) + padded)
        except OSError:
            pass
        stop.wait()
        conn.close()
    return serve


class DelayingProxy:
    """Forwards each connection to 127.0.0.1:port, every byte held delay
    seconds on its way in either direction; once frozen, forwards nothing."""

    def __init__(self, port, delay):
        self.port = port
        self.delay = delay
        self.frozen = threading.Event()

    def serve(self, conn, stop):
        try:
            upstream = socket.create_connection(("127.0.0.1", self.port), timeout=5)
        except OSError:
            conn.close()
            return
        upstream.settimeout(None)
        pumps = [threading.Thread(target=self._pump, args=(a, b, stop), daemon=True)
                 for a, b in ((conn, upstream), (upstream, conn))]
        for pump in pumps:
            pump.start()
        stop.wait()
        for end in (conn, upstream):
            try:
                end.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
            end.close()

    def _pump(self, source, sink, stop):
        held = queue.Queue()

        def send():
            while not stop.is_set():
                due, data = held.get()
                if data is None:
                    break
                time.sleep(max(0.0, due - time.monotonic()))
                while self.frozen.is_set() and not stop.is_set():
                    stop.wait(0.1)
                try:
                    sink.sendall(data)
                except OSError:
                    break
        sender = threading.Thread(target=send, daemon=True)
        sender.start()
        while not stop.is_set():
            try:
                data = source.recv(65536)
            except OSError:
                data = b""
            held.put((time.monotonic() + self.delay, data or None))
            if not data:
                break


def terminated_within(process, limit):
    """SIGTERM sent to process: the faults, if it does not end within limit
    seconds with 0."""
    if process is None or process.pid <= 0 or process.poll() is not None:
        return ["there was no running program to send SIGTERM"]
    sent = time.monotonic()
    process.send_signal(signal.SIGTERM)
    try:
        process.wait(timeout=5)
    except subprocess.TimeoutExpired:
        return ["SIGTERM did not end it within 5 s"]
    took = time.monotonic() - sent
    faults = [f"SIGTERM ended it in {took * 1000:.0f} ms"] if took > limit else []
    if process.returncode != 0:
        faults.append(f"SIGTERM ended it with {process.returncode}")
    return faults
