#!/usr/bin/python3
"""hostile_startup.py PROGRAM [ROW...]: the built program started against
displays, buses and limits that misbehave, one row of ROWS each, on the
display that tests/with-display gives it. Without ROW names every row runs.
The rows, and what each of their fields asks, are in hostile_rows.py; the
fake servers they start in hostile_servers.py.

Every run checks: the window or the exit within 5 s; the status; no death
by a signal and no core file (RLIMIT_CORE unlimited, cwd the scratch
folder); one line on stderr matching `line`.
"""

import os
import re
import resource
import signal
import subprocess
import sys
import time

from hostile_rows import BOUND, ROWS
from hostile_servers import Scratch, terminated_within

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from process_environment import environment  # noqa: E402

CAPTION = "QZV417, vers 07 Oct 17"
PROGRAM = None


def shortened(text):
    text = repr(text)
    return text if len(text) <= 300 else text[:300] + f"... ({len(text)} characters)"


def window_of(pid, env):
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--all", "--pid", str(pid),
                            "--name", f"^{CAPTION}$"], capture_output=True, text=True,
                           timeout=10, env=env).stdout.split()
    return int(found[0]) if found else None


def cpu_released(scratch):
    return os.path.join(scratch.dir, "cpu-released")


def hold_cpu(cpu, scratch):
    """A busy loop on the CPU until the window shows (release_cpu) or the
    row's scratch is closed."""
    loop = subprocess.Popen(["sh", "-c", 'while [ ! -e "$0" ]; do :; done', cpu_released(scratch)],
                            preexec_fn=lambda: os.sched_setaffinity(0, cpu))
    scratch.cleanup(lambda: (loop.kill(), loop.wait()))


def release_cpu(scratch):
    """Ends the busy loops: what follows the window is not what they test."""
    open(cpu_released(scratch), "w").close()


def bare_qt():
    """The bench's bare Qt program, built beside the program once."""
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
    source = os.path.join(root, "bench", "peers", "qt", "main.cpp")
    built = os.path.join(os.path.dirname(PROGRAM), "hostile-bare-qt")
    if not os.path.exists(built) or os.path.getmtime(built) < os.path.getmtime(source):
        flags = subprocess.run(["pkg-config", "--cflags", "--libs", "Qt6Widgets"],
                               capture_output=True, text=True, check=True).stdout.split()
        subprocess.run(["c++", "-std=c++20", "-O2", "-fPIC", source,
                        "-I" + os.path.join(root, "runtime"), *flags, "-o", built],
                       check=True, timeout=300)
    return built


def time_to_window(program, env, scratch, bound):
    """Starts program and ends it once its window shows: how long that took,
    or None."""
    process = subprocess.Popen([program], env=env, cwd=scratch.dir, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    began = time.monotonic()
    try:
        while time.monotonic() - began < bound and process.poll() is None:
            if window_of(process.pid, scratch.screen):
                return time.monotonic() - began
            time.sleep(0.05)
        return None
    finally:
        if process.poll() is None:
            process.kill()
        process.wait()


def sanitizer_options(row, env):
    """What a sanitizer build's runtime must be told for the row: at exit
    LeakSanitizer stops the world from a thread of its own, which
    RLIMIT_NPROC forbids, and AddressSanitizer refuses a library preloaded
    ahead of it."""
    options = env.get("ASAN_OPTIONS", os.environ.get("ASAN_OPTIONS"))
    if options is None:
        return {}
    extra = []
    if resource.RLIMIT_NPROC in row.limits:
        extra.append("detect_leaks=0")
    if "LD_PRELOAD" in env:
        extra.append("verify_asan_link_order=0")
    return {"ASAN_OPTIONS": ":".join([options, *extra])} if extra else {}


def start(row, env, scratch):
    env = {**env, **sanitizer_options(row, env)}
    cpu = {min(os.sched_getaffinity(0))}
    for _ in range(row.busy):
        hold_cpu(cpu, scratch)

    def limit():
        resource.setrlimit(resource.RLIMIT_CORE, (resource.RLIM_INFINITY,
                                                  resource.RLIM_INFINITY))
        for which, soft in row.limits.items():
            # Both, as the shell's ulimit sets them.
            resource.setrlimit(which, (soft, soft))
        if row.busy:
            os.sched_setaffinity(0, cpu)
        if row.user is not None:
            os.setgroups([])
            os.setgid(row.user)
            os.setuid(row.user)
    if row.user is not None:
        os.chown(scratch.dir, row.user, row.user)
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
        bare = None
        if row.versus:
            bare = time_to_window(bare_qt(), env, scratch, row.bound)
            if bare is None:
                faults.append(f"bare Qt showed no window within {row.bound} s")
        began = time.monotonic()
        process = scratch.process = start(row, env, scratch)
        window = None
        while time.monotonic() - began < row.bound:
            if process.poll() is not None:
                break
            window = window_of(process.pid, scratch.screen)
            if window:
                break
            time.sleep(0.05)
        took = time.monotonic() - began
        if row.busy:
            release_cpu(scratch)
        if row.runs:
            if window or process.poll() is not None:
                faults.append(f"{'a window' if window else 'an exit'} at {took:.2f} s; expected "
                              f"it to wait {row.bound} s")
            else:
                faults += terminated_within(process, 0.1)
        elif window and row.then:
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
            if bare:
                print(f"       the window at {took:.2f} s, bare Qt's at {bare:.2f} s", flush=True)
            if bare and took > row.versus * bare:
                faults.append(f"a window at {took:.2f} s, bare Qt's at {bare:.2f} s: more "
                              f"than {row.versus}x")
            subprocess.run(["xdotool", "windowfocus", "--sync", str(window), "key",
                            "--clearmodifiers", "alt+q"], timeout=10, check=False,
                           env=scratch.screen)
            try:
                process.wait(timeout=row.closes_within)
            except subprocess.TimeoutExpired:
                faults.append(f"Alt+Q did not end it within {row.closes_within} s")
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
        elif status != row.status and not faults and not row.runs:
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
            if row.known or row.then or row.runs:
                lines = [line for line in lines if re.fullmatch(row.line, line)][:1]
            if len(lines) != 1 or not re.fullmatch(row.line, lines[0]):
                faults.append(f"stderr {shortened(err)} does not match {row.line!r}")
        faults += scratch.faults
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
