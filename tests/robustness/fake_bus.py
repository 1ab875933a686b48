#!/usr/bin/python3
"""fake_bus.py MODE PATH [ACCESSIBILITY_ADDRESS]: a D-Bus bus on the unix
socket PATH that misbehaves the way MODE says, for start-up tests. Prints
"ready" on stdout once it listens and serves until it is killed.

Modes (serve(mode) gives the same as a function of one connection):
  silent        takes the connection and never reads or answers
  slow          answers the authentication one byte every 2 s
  trickle       the same, one byte every 0.1 s
  garbage       8 KiB of random bytes
  huge-line     one line of 1 MiB with no end
  close         closes the connection at once
  reject        rejects the authentication
  bad-message   authenticates, then answers with a message of no known version
  stall-hello   authenticates, then never answers Hello
  hello-only    answers Hello and nothing else
  pass-fds      answers every call, Hello with a file descriptor attached
  all-but-NAME  answers every call but the method NAME (all-but-none: all)
  first-only    answers every call on the first connection, nothing on later ones
  full-queue    listens with a queue that is full and never takes a connection
                (fake_bus.py only; hostile_servers' Scratch.full_bus in-process)

A bus that answers owns org.a11y.Bus when ACCESSIBILITY_ADDRESS is given,
and answers its GetAddress with it; it owns org.a11y.atspi.Registry too.
"""

import os
import socket
import struct
import sys
import threading

GUID = "0123456789abcdef0123456789abcdef"


def pad(data, alignment):
    return data + bytes(-len(data) % alignment)


def marshal_string(data, text, kind="s"):
    raw = text.encode()
    if kind == "g":
        return data + bytes([len(raw)]) + raw + b"\0"
    return pad(data, 4) + struct.pack("<I", len(raw)) + raw + b"\0"


def message(kind, serial, fields, signature="", body=b""):
    """A little-endian message: fields maps a header field's code to
    (signature, value)."""
    if signature:
        fields = {**fields, 8: ("g", signature)}
    header = b""
    for code, (sig, value) in fields.items():
        header = pad(header, 8) + bytes([code]) + marshal_string(b"", sig, "g")
        if sig == "u":
            header = pad(header, 4) + struct.pack("<I", value)
        else:
            header = marshal_string(header, value, sig)
    start = b"l" + bytes([kind, 0, 1]) + struct.pack("<III", len(body), serial, len(header))
    return pad(start + header, 8) + body


class Reader:
    """Reads a little- or big-endian message's header fields."""

    def __init__(self, data):
        self.data = data
        self.order = "<" if data[0:1] == b"l" else ">"

    def take(self, at, fmt):
        size = struct.calcsize(fmt)
        at += -at % size
        return struct.unpack_from(self.order + fmt, self.data, at)[0], at + size

    def string(self, at, kind):
        if kind == "g":
            length = self.data[at]
            return self.data[at + 1:at + 1 + length].decode(), at + length + 2
        length, at = self.take(at, "I")
        return self.data[at:at + length].decode(), at + length + 1

    def fields(self):
        end = 16 + self.take(12, "I")[0]
        at, found = 16, {}
        while at < end:
            at += -at % 8
            code = self.data[at]
            sig, at = self.string(at + 1, "g")
            if sig == "u":
                found[code], at = self.take(at, "I")
            else:
                found[code], at = self.string(at, sig)
        return found


def read_message(conn, buffered):
    """One message from conn after what is buffered: (message, rest), or
    (None, b"") when the connection ends."""
    while True:
        if len(buffered) >= 16:
            reader = Reader(buffered)
            body, _ = reader.take(4, "I")
            fields, _ = reader.take(12, "I")
            total = 16 + fields + (-(16 + fields) % 8) + body
            if len(buffered) >= total:
                return buffered[:total], buffered[total:]
        more = conn.recv(65536)
        if not more:
            return None, b""
        buffered += more


def read_line(conn, buffered):
    while b"\r\n" not in buffered:
        more = conn.recv(4096)
        if not more:
            return None, b""
        buffered += more
    line, _, rest = buffered.partition(b"\r\n")
    return line, rest


def authenticate(conn, state=None):
    """The server's side of the authentication, as dbus-daemon speaks it:
    EXTERNAL only, with the user id as the initial response or, when there
    is none, after an empty challenge (DATA); descriptors agreed to after
    OK when asked for. What came after BEGIN, or None when the client left
    (state["fds"] says whether it negotiated descriptors)."""
    state = {} if state is None else state
    if not conn.recv(1):  # the NUL byte every client sends first
        return None
    uid = str(os.getuid()).encode().hex().encode()
    buffered, waiting_for = b"", "auth"
    while True:
        line, buffered = read_line(conn, buffered)
        if line is None:
            return None
        command, *words = line.split(b" ")
        if waiting_for in ("auth", "data") and command == b"AUTH":
            if words[:1] != [b"EXTERNAL"] or len(words) > 2:
                conn.sendall(b"REJECTED EXTERNAL\r\n")
            elif len(words) == 1:
                waiting_for = "data"
                conn.sendall(b"DATA\r\n")
            elif words[1] == uid:
                waiting_for = "begin"
                conn.sendall(f"OK {GUID}\r\n".encode())
            else:
                conn.sendall(b"REJECTED EXTERNAL\r\n")
        elif waiting_for == "data" and command == b"DATA":
            if words in ([], [b""], [uid]):
                waiting_for = "begin"
                conn.sendall(f"OK {GUID}\r\n".encode())
            else:
                waiting_for = "auth"
                conn.sendall(b"REJECTED EXTERNAL\r\n")
        elif command in (b"CANCEL", b"ERROR") and waiting_for != "begin":
            waiting_for = "auth"
            conn.sendall(b"REJECTED EXTERNAL\r\n")
        elif waiting_for == "begin" and command == b"NEGOTIATE_UNIX_FD":
            state["fds"] = True
            conn.sendall(b"AGREE_UNIX_FD\r\n")
        elif waiting_for == "begin" and command == b"BEGIN":
            return buffered
        else:
            conn.sendall(b"ERROR \"Unknown or out of place command\"\r\n")


def reply_to(member, name, accessibility):
    """(signature, body) of the answer to member, or an error name."""
    owned = {"org.a11y.atspi.Registry"} | ({"org.a11y.Bus"} if accessibility else set())
    if member == "Hello":
        return "s", marshal_string(b"", ":1.1")
    if member == "NameHasOwner":
        return "b", struct.pack("<I", name in owned)
    if member == "GetNameOwner":
        return ("s", marshal_string(b"", ":1.0")) if name in owned else \
            "org.freedesktop.DBus.Error.NameHasNoOwner"
    if member == "GetAddress" and accessibility:
        return "s", marshal_string(b"", accessibility)
    if member == "GetRegisteredEvents":
        return "a(ss)", bytes(8)
    if member == "Embed":
        return "(so)", marshal_string(marshal_string(b"", ":1.0"),
                                      "/org/a11y/atspi/accessible/root", "o")
    if member == "Get":
        return "v", pad(marshal_string(b"", "b", "g"), 4) + struct.pack("<I", 0)
    if member in ("AddMatch", "RemoveMatch", "RequestName", "ReleaseName"):
        return "", b""
    return "org.freedesktop.DBus.Error.UnknownMethod"


def converse(conn, stop, answers, accessibility, pass_fds=False):
    """Authenticates and answers each call whose member answers(member)
    allows; the others wait for ever. With pass_fds the answer to Hello
    carries a descriptor, asked for or not."""
    buffered = authenticate(conn)
    serial = 0
    while buffered is not None:
        data, buffered = read_message(conn, buffered)
        if data is None:
            break
        reader = Reader(data)
        fields = reader.fields()
        if data[1] != 1 or data[2] & 1 or not answers(fields.get(3, "")):
            continue
        name = ""
        if fields.get(8, "").startswith("s"):
            header_end = 16 + reader.take(12, "I")[0]
            name, _ = reader.string(header_end + (-header_end % 8), "s")
        serial += 1
        answer = reply_to(fields.get(3, ""), name, accessibility)
        head = {5: ("u", reader.take(8, "I")[0]), 6: ("s", fields.get(7, ":1.1"))}
        if isinstance(answer, str):
            reply = message(3, serial, {**head, 4: ("s", answer)})
        elif pass_fds and fields.get(3) == "Hello":
            reply = message(2, serial, {**head, 9: ("u", 1)}, *answer)
            with open(os.devnull) as passed:
                socket.send_fds(conn, [reply], [passed.fileno()])
            continue
        else:
            reply = message(2, serial, head, *answer)
        conn.sendall(reply)
    stop.wait()


def serve(mode, accessibility=None):
    """What a bus in mode does with one connection: a function of the
    connection and a threading.Event that ends it."""
    connections = []

    def run(conn, stop):
        connections.append(conn)
        try:
            if mode == "silent" or (mode == "first-only" and len(connections) > 1):
                stop.wait()
            elif mode in ("slow", "trickle"):
                conn.recv(4096)
                for byte in f"OK {GUID}\r\n".encode():
                    conn.send(bytes([byte]))
                    if stop.wait(2 if mode == "slow" else 0.1):
                        break
                stop.wait()
            elif mode == "reject":
                conn.recv(4096)
                conn.sendall(b"REJECTED EXTERNAL\r\n")
                stop.wait()
            elif mode == "bad-message":
                if authenticate(conn) is not None:
                    conn.sendall(b"l\2\0\7" + bytes(12))
                stop.wait()
            elif mode == "garbage":
                conn.sendall(os.urandom(8192))
                stop.wait()
            elif mode == "huge-line":
                conn.sendall(b"OK " + b"f" * (1 << 20))
                stop.wait()
            elif mode == "stall-hello":
                converse(conn, stop, lambda member: False, accessibility)
            elif mode == "pass-fds":
                converse(conn, stop, lambda member: True, accessibility, pass_fds=True)
            elif mode == "hello-only":
                converse(conn, stop, lambda member: member == "Hello", accessibility)
            elif mode == "first-only":
                converse(conn, stop, lambda member: True, accessibility)
            elif mode.startswith("all-but-"):
                left_out = mode[len("all-but-"):]
                converse(conn, stop, lambda member: member != left_out, accessibility)
        except OSError:
            pass
        finally:
            conn.close()
    modes = ("silent", "slow", "trickle", "garbage", "huge-line", "close", "reject", "bad-message",
             "stall-hello", "hello-only", "pass-fds", "first-only")
    if mode not in modes and not mode.startswith("all-but-"):
        raise ValueError(f"no such mode: {mode}")
    return run


def full_queue(listener):
    """Fills listener's queue (listen(0)) with connections of its own, which
    are never taken: the clients kept, so that the queue stays full."""
    listener.listen(0)
    waiting = []
    while True:
        client = socket.socket(socket.AF_UNIX)
        client.setblocking(False)
        try:
            client.connect(listener.getsockname())
        except BlockingIOError:
            client.close()
            return waiting
        waiting.append(client)


def main():
    if len(sys.argv) not in (3, 4):
        sys.exit(__doc__)
    listener = socket.socket(socket.AF_UNIX)
    listener.bind(sys.argv[2])
    if sys.argv[1] == "full-queue":
        queued = full_queue(listener)
        print(f"ready ({len(queued)} queued)", flush=True)
        threading.Event().wait()
    run = serve(sys.argv[1], sys.argv[3] if len(sys.argv) == 4 else None)
    listener.listen(16)
    print("ready", flush=True)
    stop = threading.Event()
    while True:
        conn, _ = listener.accept()
        threading.Thread(target=run, args=(conn, stop), daemon=True).start()


if __name__ == "__main__":
    main()
