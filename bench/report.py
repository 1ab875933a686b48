"""Turns bench/run's raw measurements into bench/results.md and the charts.

Runs with Debian's /usr/bin/python3 (python3-matplotlib); bench/run passes the
files it wrote. Only runs whose probe said status=ok count.
"""

import argparse
import json
import os
import statistics
from fractions import Fraction
from math import comb

NAMES = {
    "qzv-linux": "QZV417 (Linux, the .deb's)",
    "qzv-linux-a11y": "QZV417 (Linux, the .deb's), accessibility bus on",
    "qzv-linux-trace": "QZV417 (Linux, the bench's measurement build)",
    "qt": "bare Qt 6 Widgets",
    "qt-a11y": "bare Qt 6 Widgets, accessibility bus on",
    "gtk": "GTK 3",
    "fltk": "FLTK 1.3",
    "tk": "Tk 8.6 (C embedding Tcl/Tk)",
    "xlib": "raw Xlib + Xft (floor)",
    "qzv-win32": "QZV417.exe (the .zip's, under Wine)",
    "qzv-win32-trace": "QZV417.exe (the bench's measurement build, under Wine)",
    "win32": "bare Win32 (under Wine)",
    "qzv-versus": "QZV417 given by --versus",
    "qzv-versus-a11y": "QZV417 given by --versus, accessibility bus on",
}
WINE = ("qzv-win32", "qzv-win32-trace", "win32")
# (key in the probe's line, column title, scale to the unit shown, unit)
METRICS = [
    ("first_paint_ms", "first frame", 1, "ms"),
    ("settled_ms", "settled", 1, "ms"),
    ("first_frame_hwm_kib", "peak RSS at the first frame", 1 / 1024, "MiB"),
    ("peak_rss_kib", "peak RSS at exit", 1 / 1024, "MiB"),
    ("private_kib", "private", 1 / 1024, "MiB"),
    ("private_dirty_kib", "private dirty", 1 / 1024, "MiB"),
    ("file_pmd_kib", "file huge pages", 1 / 1024, "MiB"),
    ("response_ms", "response", 1, "ms"),
    ("cpu_ms", "CPU, whole run", 1, "ms"),
]
TARGETS = ("paired ratios of the shipped files, each met when the 95 % interval of its median is within the "
           "bound (and, for the first frame, the median within its own), NOT met when the interval is beyond "
           "it, undecided otherwise: Linux first frame ÷ bare Qt with and without the accessibility bus: "
           "upper end ≤ 0.95×, median ≤ 0.90×; Linux peak RSS ≤ 1.02× bare Qt at the first frame and at exit; "
           "Wine first frame ÷ bare Win32: upper end ≤ 1.00×, median ≤ 0.95×; Wine peak RSS ≤ 1.05× bare "
           "Win32; wWinMain ≤ the peer's + 2 ms (the measurement build); the package's stripped .exe "
           "≤ 600,000 bytes; response ≤ 16 ms median; 100,000 presses grow RSS by ≤ 64 KiB")
# (ours, the peer it is paired with in each round, the first frame's bound
# on the interval's upper end and on the median, the peak RSS's bound)
PAIRS = [("qzv-linux", "qt", 0.95, 0.90, 1.02), ("qzv-linux-a11y", "qt-a11y", 0.95, 0.90, 1.02),
         ("qzv-win32", "win32", 1.00, 0.95, 1.05)]
# Peak RSS as read at the first frame and at exit; the first only where the
# probe read it (runs from before it did have no such key).
RSS_KEYS = (("first_frame_hwm_kib", "peak RSS at the first frame"), ("peak_rss_kib", "peak RSS at exit"))
WWINMAIN_LIMIT_MS = 2.0
# The shipped files mark no start-up steps: the measurement builds, run in
# the same rounds, are set against the peers step by step.
TRACED_PAIRS = [("qzv-linux-trace", "qt"), ("qzv-win32-trace", "win32")]
PACKAGE_EXE_LIMIT = 600_000
# Only in a run with --versus: ours against another build of it (today's
# main, say), paired in the same rounds; no bound on the median.
VERSUS_PAIRS = [("qzv-linux", "qzv-versus", 1.01, None, 1.02),
                ("qzv-linux-a11y", "qzv-versus-a11y", 1.01, None, 1.02)]
# The probe's statuses of a run whose numbers count: the window came up.
MEASURED = ("ok", "did-not-close", "bad-exit")
# The confidence of the interval around each paired median, on which a
# target is called met or not met.
CONFIDENCE = Fraction(95, 100)


def median_interval(values, confidence=CONFIDENCE):
    """A distribution-free confidence interval of the median, as (low, high,
    coverage), or None when there are too few values for the confidence.

    With n values in order, the k-th smallest and the k-th largest bound the
    true median unless at most k - 1 values fall on one side of it; that
    count is Binomial(n, 1/2) whatever the distribution, so k is the largest
    for which each side's chance, P(B <= k - 1), is at most half of what the
    confidence leaves, and the coverage is 1 - 2 P(B <= k - 1), at least the
    confidence asked for."""
    xs = sorted(values)
    n = len(xs)
    tail = (1 - Fraction(confidence)) / 2
    below, k = Fraction(0), 0
    for i in range(n // 2 + 1):
        step = Fraction(comb(n, i), 2**n)
        if below + step > tail:
            break
        below, k = below + step, i + 1
    if k == 0:
        return None
    return xs[k - 1], xs[n - k], float(1 - 2 * below)


def verdict(interval, bound):
    """"met" when the whole interval is within the bound, "not met" when the
    whole of it is beyond, otherwise (or with no interval) "undecided"."""
    if interval is None:
        return "undecided"
    low, high, _ = interval
    if high <= bound:
        return "met"
    if low > bound:
        return "not met"
    return "undecided"


def read_runs(paths):
    """{candidate: [fields, ...]} from the probe's lines of one or more runs;
    each line's "run" is the index of its file, since round numbers start
    again in every run."""
    runs = {}
    for index, path in enumerate(paths):
        with open(path) as f:
            for line in f:
                fields = dict(w.split("=", 1) for w in line.split() if "=" in w)
                fields["run"] = index
                runs.setdefault(fields["candidate"], []).append(fields)
    return runs


def read_manifest(path):
    """{key: value} of a run's manifest.txt: the first word is the key, and
    for "binary NAME HASH" the first two."""
    found = {}
    with open(path) as f:
        for line in f:
            words = line.split()
            if not words:
                continue
            width = 2 if words[0] == "binary" else 1
            found[" ".join(words[:width])] = " ".join(words[width:])
    return found


def poolable(mine, theirs):
    """None when a run of manifest theirs may be pooled with one of mine,
    otherwise the first thing that differs (the binaries last: when the
    candidates differ, so do they)."""
    for key in sorted(set(mine) | set(theirs), key=lambda k: (k.startswith("binary "), k)):
        if mine.get(key) != theirs.get(key):
            return key
    return None


def pool(manifest, dirs):
    """The earlier runs' folders (each with runs.txt, trace.txt and
    manifest.txt) split into those that measured what this run did and
    those left out, with why."""
    mine = read_manifest(manifest)
    taken, left = [], []
    for d in sorted(dirs):
        path = os.path.join(d, "manifest.txt")
        if not os.path.exists(path) or not os.path.exists(os.path.join(d, "runs.txt")):
            left.append((d, "no manifest or rounds"))
            continue
        differs = poolable(mine, read_manifest(path))
        if differs is None:
            taken.append(d)
        else:
            left.append((d, f"{differs} differs"))
    return taken, left


def summarise(runs):
    """{candidate: {metric: (median, min, max)}, ...}, and ok/total counts."""
    table, counts = {}, {}
    for cand, rows in runs.items():
        # A window that would not close still started, answered and held its
        # memory: only its ending failed, which the closed column counts.
        ok = [r for r in rows if r.get("status") in MEASURED]
        closed = sum(r.get("status") == "ok" for r in rows)
        counts[cand] = (len(ok), closed, len(rows))
        table[cand] = {}
        for key, _, scale, _ in METRICS:
            values = [float(r[key]) * scale for r in ok]
            if values:
                table[cand][key] = (statistics.median(values), min(values), max(values))
    return table, counts


def fmt(v, unit):
    return f"{v:.1f}" if unit == "MiB" or v >= 10 else f"{v:.2f}"


def ratio(table, cand, ref, key):
    # No ratio to a median of nothing (no huge pages, say).
    if key not in table.get(cand, {}) or not table.get(ref, {}).get(key, (0,))[0]:
        return "–"
    return f"{table[cand][key][0] / table[ref][key][0]:.2f}×"


def paired(runs, cand, ref, key):
    """The ratios cand/ref of the runs of the same round of the same run, as
    (median, first quartile, third quartile, count, the median's confidence
    interval or None), or None. Both ran in that round, one after the other,
    so the machine's load of the moment is in both."""
    def by_round(c):
        return {(r["run"], r["round"]): float(r[key]) for r in runs.get(c, [])
                if r.get("status") in MEASURED and key in r}
    ours, theirs = by_round(cand), by_round(ref)
    ratios = sorted(ours[k] / theirs[k] for k in ours if k in theirs and theirs[k] > 0)
    if len(ratios) < 4:
        return None
    q1, _, q3 = statistics.quantiles(ratios, n=4)
    return statistics.median(ratios), q1, q3, len(ratios), median_interval(ratios)


# The probe's own mark among a program's steps.
PROBE_FRAME = "first frame (probe)"


def trace_by_round(paths, runs):
    """{candidate: {(run, round): {step: ms}}} from the trace lines of one or
    more runs, paths[i] the trace of the run read_runs numbered i. Where the
    probe gave the wall-clock time of its fork, a step is in ms after the
    fork and the probe's first frame is a step too; otherwise in ms after
    bench/run's launch mark, just before it started the probe."""
    probe = {(r["run"], c, r["round"]): r for c, rows in runs.items() for r in rows}
    found = {}
    for index, path in enumerate(paths):
        if os.path.exists(path):
            read_trace_file(path, index, found, probe)
    return found


def read_trace_file(path, index, found, probe):
    with open(path) as f:
        for line in f:
            fields = dict(w.split("=", 1) for w in line.split() if "=" in w)
            if "candidate" not in fields or "launch" not in fields or fields.get("round") == "0":
                continue
            launch = int(fields.pop("launch"))
            cand = fields.pop("candidate")
            at_round = (index, fields.pop("round"))
            seen = probe.get((at_round[0], cand, at_round[1]), {})
            if "fork_unix_us" in seen:
                launch = int(seen["fork_unix_us"])
                if float(seen.get("first_paint_ms", -1)) >= 0:
                    fields[PROBE_FRAME] = launch + round(float(seen["first_paint_ms"]) * 1000)
            found.setdefault(cand, {})[at_round] = {step: (int(at) - launch) / 1000 for step, at in fields.items()}


def all_rounds(rounds):
    """{candidate: {step: [ms, ...]}}: trace_by_round's steps, all rounds
    together."""
    steps = {}
    for cand, by_round in rounds.items():
        for marks in by_round.values():
            for step, ms in marks.items():
                steps.setdefault(cand, {}).setdefault(step, []).append(ms)
    return steps


def step_differences(rounds, cand, ref, step):
    """cand's step less ref's, in ms, for each round in which both have it."""
    ours, theirs = rounds.get(cand, {}), rounds.get(ref, {})
    return [ours[k][step] - theirs[k][step] for k in ours
            if k in theirs and step in ours[k] and step in theirs[k]]


def trace_origin(trace):
    return ("the probe's fork" if any(PROBE_FRAME in s for s in trace.values())
            else "bench/run started the probe")


def step_pairs(trace):
    """Markdown lines setting ours against its peer step by step, for the
    steps both record: where the time between two steps differs is where
    the gap is."""
    out = []
    for cand, ref in TRACED_PAIRS:
        if cand not in trace or ref not in trace:
            continue
        common = sorted(set(trace[cand]) & set(trace[ref]), key=lambda s: statistics.median(trace[ref][s]))
        if not common:
            continue
        if not out:
            out += ["", f"## Start-up step by step, ours against its peer (median ms after {trace_origin(trace)})", ""]
            out += ["| pair | step | ours | peer | ours − peer | of it since the step before |", "|---|---|---|---|---|---|"]
        before = 0.0
        for step in common:
            ours, peer = statistics.median(trace[cand][step]), statistics.median(trace[ref][step])
            out.append(f"| {NAMES[cand]} ÷ {NAMES[ref]} | {step} | {ours:.1f} | {peer:.1f} | {ours - peer:+.1f} "
                       f"| {ours - peer - before:+.1f} |")
            before = ours - peer
    return out


def human_time(value, unit):
    seconds = value * {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1}[unit]
    for scale, name in ((1, "s"), (1e-3, "ms"), (1e-6, "µs")):
        if seconds >= scale:
            return f"{seconds / scale:.3g} {name}"
    return f"{seconds / 1e-9:.3g} ns"


def read_inproc(path):
    if not path or not os.path.exists(path):
        return []
    with open(path) as f:
        data = json.load(f)
    found = {}
    for b in data["benchmarks"]:
        if b.get("run_type") != "aggregate":
            continue
        name = b["run_name"].split("/")[0]
        row = found.setdefault(name, {"unit": b["time_unit"], "counters": {}})
        row[b["aggregate_name"]] = b["real_time"]
        row["repetitions"] = b["repetitions"]
        for k, v in b.items():
            if k.endswith("_kib"):
                row["counters"].setdefault(k, {})[b["aggregate_name"]] = v
    return sorted(found.items())


def interval_text(ci, form="{:.3f}", between="–"):
    if ci is None:
        return "too few rounds for an interval"
    return f"{ci[2]:.1%} interval {form.format(ci[0])}{between}{form.format(ci[1])}"


def verdict_text(said):
    return "NOT met" if said == "not met" else said


def target_lines(table, inproc, runs, trace, rounds, sizes):
    def check(ok, text):
        return f"- {'met' if ok else 'NOT met'}: {text}"

    lines = []
    ours = "qzv-linux"
    if ours not in table:
        return ["- not measured: our program was not built (see above)"]
    versus = VERSUS_PAIRS if "qzv-versus" in table else []
    for cand, ref, frame_upper, frame_median, rss_limit in PAIRS + versus:
        checks = [("first_paint_ms", "first frame", frame_upper, frame_median)]
        checks += [(key, what, rss_limit, None) for key, what in RSS_KEYS]
        for key, what, limit, median_limit in checks:
            p = paired(runs, cand, ref, key)
            if p is None:
                lines.append(f"- not measured: {what} of {NAMES[cand]} against {NAMES[ref]}")
                continue
            said = verdict(p[4], limit)
            # The median's own bound is on the rounds' median itself.
            if median_limit is not None and p[0] > median_limit:
                said = "not met"
            aim = f"; median ≤ {median_limit:.2f}×" if median_limit is not None else ""
            lines.append(f"- {verdict_text(said)}: {what}, {NAMES[cand]} ÷ {NAMES[ref]}: "
                         f"{p[0]:.3f}× (paired median of {p[3]} rounds, {interval_text(p[4])}; "
                         f"target: upper end ≤ {limit:.2f}×{aim})")
    behind = step_differences(rounds, "qzv-win32-trace", "win32", "wWinMain")
    if len(behind) >= 4:
        ci = median_interval(behind)
        said = verdict(ci, WWINMAIN_LIMIT_MS)
        entry = [statistics.median(trace[c]["wWinMain"]) for c in ("qzv-win32-trace", "win32")]
        lines.append(f"- {verdict_text(said)}: wWinMain {statistics.median(behind):+.1f} ms "
                     f"after the peer's WinMain (paired median of {len(behind)} rounds, "
                     f"{interval_text(ci, '{:+.1f}', ' to ')}; target ≤ +{WWINMAIN_LIMIT_MS:.0f} ms); "
                     f"medians {entry[0]:.1f} and {entry[1]:.1f} ms after {trace_origin(trace)}")
    for path, _, stripped in sizes:
        if "/shipped/" in path:
            lines.append(check(int(stripped) <= PACKAGE_EXE_LIMIT, f"the .zip's stripped .exe {int(stripped):,} "
                               f"bytes (target ≤ {PACKAGE_EXE_LIMIT:,})"))
    resp = table[ours]["response_ms"][0]
    lines.append(check(resp <= 16, f"response median {resp:.2f} ms (target ≤ 16 ms)"))
    growth = [r["counters"]["rss_growth_kib"].get("median") for _, r in inproc if "rss_growth_kib" in r["counters"]]
    if growth:
        lines.append(check(growth[0] <= 64, f"RSS growth over 100,000 presses {growth[0]:.0f} KiB (target ≤ 64 KiB)"))
    else:
        lines.append("- not measured: RSS growth over 100,000 presses (in-process benchmarks not run)")
    return lines


def measured_lines(cands, runs, pooled, left):
    """What the tables are made of: which candidates, how many rounds, and
    which earlier runs were pooled with this one or left out."""
    which = "every candidate" if {"gtk", "fltk", "tk", "xlib"} & set(cands) else "only the targets' pairs (`--pairs`)"
    rounds = len({(r["run"], r["round"]) for rows in runs.values() for r in rows})
    out = [f"Measured: {which}, {rounds} rounds" +
           (f" from this run and {len(pooled)} earlier run(s) of the same binaries (`--pool`)." if pooled else
            " in this run.")]
    out += [f"- pooled: `{d}`, {about}" for d, about in pooled]
    out += [f"- not pooled: `{d}`, {why}" for d, why in left]
    return out + [""]


def spread_lines(runs):
    """The spread of each pair's first frames, absolute and as the paired
    ratio: quartiles, and the interquartile range as a share of the median,
    the figure that says how noisy the run was."""
    out = ["## Spread of the first frame (quartiles; IQR ÷ median)", "",
           "| candidate or pair | median | quartiles | IQR ÷ median |", "|---|---|---|---|"]
    for cand, ref, *_ in PAIRS:
        for c in (cand, ref):
            values = [float(r["first_paint_ms"]) for r in runs.get(c, [])
                      if r.get("status") in MEASURED]
            if len(values) >= 4:
                q1, med, q3 = statistics.quantiles(values, n=4)
                out.append(f"| {NAMES[c]} | {med:.1f} ms | {q1:.1f}–{q3:.1f} | {(q3 - q1) / med:.1%} |")
        p = paired(runs, cand, ref, "first_paint_ms")
        if p is not None:
            out.append(f"| {NAMES[cand]} ÷ {NAMES[ref]} | {p[0]:.3f}× | {p[1]:.3f}–{p[2]:.3f} "
                       f"| {(p[2] - p[1]) / p[0]:.1%} |")
    return out + [""]


def write_md(args, table, counts, inproc, sizes, skipped, runs, rounds, pooled, left):
    trace = all_rounds(rounds)
    cands = [c for c in NAMES if c in table]
    out = ["# QZV417 benchmark results", "", f"Machine: {args.machine}.", "", f"Load: {args.load}.", "",
           f"Versions: {args.versions}.", ""]
    out += measured_lines(cands, runs, pooled, left)
    out += [f"Written by `bench/run`; what the numbers mean and how they are taken: [README.md](README.md).", ""]
    problems = [f"- **Problem:** {NAMES[c]} did not end as asked (exit code 0 on WM_DELETE_WINDOW, or SIGTERM on Linux) in {t - k} of {t} runs"
                f" (see bench/build/runs.txt: did-not-close is killed after 10 s)" for c in cands for _, k, t in [counts[c]] if k < t]
    for s in skipped:
        out.append(f"- **Not measured:** {s}")
    out += problems
    if skipped or problems:
        out.append("")
    out += ["## Absolute (median, min–max)", ""]
    out.append("| candidate | runs measured | closed, exit 0 | " + " | ".join(f"{t} ({u})" for _, t, _, u in METRICS) + " |")
    out.append("|---|---|---|" + "---|" * len(METRICS))
    for c in cands:
        cells = []
        for key, _, _, unit in METRICS:
            if key in table[c]:
                med, lo, hi = table[c][key]
                cells.append(f"**{fmt(med, unit)}** ({fmt(lo, unit)}–{fmt(hi, unit)})")
            else:
                cells.append("–")
        measured, closed, total = counts[c]
        out.append(f"| {NAMES[c]} | {measured}/{total} | {closed}/{total} | " + " | ".join(cells) + " |")
    out += ["", "## Ratios of medians", ""]
    out.append("| candidate | " + " | ".join(t for _, t, _, _ in METRICS) + " |")
    out.append("|---|" + "---|" * len(METRICS))
    for c in cands:
        out.append(f"| {NAMES[c]} ÷ bare Qt | " + " | ".join(ratio(table, c, "qt", k) for k, *_ in METRICS) + " |")
    if "qzv-win32" in table and "win32" in table:
        c = "qzv-win32"
        out.append(f"| {NAMES[c]} ÷ bare Win32 | " + " | ".join(ratio(table, c, "win32", k) for k, *_ in METRICS) + " |")
    out += ["", "## Paired ratios (ours ÷ its peer in the same round: median [95 % interval of the median], "
            "quartiles, rounds)", ""]
    out += ["| pair | first frame | peak RSS at the first frame | peak RSS at exit | settled |",
            "|---|---|---|---|---|"]
    for cand, ref, *_ in PAIRS:
        cells = []
        for key in ("first_paint_ms", "first_frame_hwm_kib", "peak_rss_kib", "settled_ms"):
            p = paired(runs, cand, ref, key)
            ci = "" if p is None or p[4] is None else f" [{p[4][0]:.3f}–{p[4][1]:.3f}]"
            cells.append("–" if p is None else f"**{p[0]:.3f}×**{ci} ({p[1]:.2f}–{p[2]:.2f}, {p[3]})")
        out.append(f"| {NAMES[cand]} ÷ {NAMES[ref]} | " + " | ".join(cells) + " |")
    out += [""] + spread_lines(runs)
    if trace:
        out += ["", f"## Where start-up time goes (ms after {trace_origin(trace)}: median, min–max)", ""]
        out += ["Steps in the order the programs reach them (runtime/StartupTrace.h; the measurement build).", ""]
        out += ["| candidate | step | at (ms) | since the step before (ms) |", "|---|---|---|---|"]
        for c in [c for c in NAMES if c in trace]:
            before = 0.0
            for step, values in sorted(trace[c].items(), key=lambda kv: statistics.median(kv[1])):
                med = statistics.median(values)
                out.append(f"| {NAMES[c]} | {step} | **{med:.1f}** ({min(values):.1f}–{max(values):.1f}) | {med - before:.1f} |")
                before = med
        out += step_pairs(trace)
    if sizes:
        out += ["", "## Windows executables", "", "| file | bytes | stripped |", "|---|---|---|"]
        out += [f"| `{p}` | {int(b):,} | {int(s):,} |" for p, b, s in sizes]
    out += ["", "## In-process (Google Benchmark: median of the repetitions, min–max)", ""]
    if inproc:
        out += ["| benchmark | repetitions | time | counters |", "|---|---|---|---|"]
        for name, r in inproc:
            u = r["unit"]
            t = f"**{human_time(r['median'], u)}** ({human_time(r['min'], u)}–{human_time(r['max'], u)})"
            if name.startswith("Presses"):
                t += f"; {human_time(r['median'] / 100000, u)} a press"
            ctr = ", ".join(f"{k} {v['median']:.0f} ({v['min']:.0f}–{v['max']:.0f})" for k, v in r["counters"].items())
            out.append(f"| {name} | {r['repetitions']} | {t} | {ctr or '–'} |")
    else:
        out.append("Not run this time (see above).")
    out += ["", "## Targets", "", f"{TARGETS}.", ""] + target_lines(table, inproc, runs, trace, rounds, sizes)
    out += ["", "![medians with min–max](results.png)", "", "What each window looked like after DoIt:", "",
            "![the candidates' windows](shots.png)", ""]
    with open(args.md, "w") as f:
        f.write("\n".join(out))


def pyplot():
    # Only the charts need it, not the statistics that the tests import.
    import matplotlib

    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    return plt


def write_chart(path, table):
    plt = pyplot()
    cands = [c for c in NAMES if c in table][::-1]
    panels = [("first_paint_ms", "settled_ms"), ("peak_rss_kib", "private_kib", "private_dirty_kib"), ("response_ms",)]
    fig, axes = plt.subplots(1, 3, figsize=(15, 0.45 * len(cands) + 1.6), sharey=True)
    for ax, keys in zip(axes, panels):
        h = 0.8 / len(keys)
        for j, key in enumerate(keys):
            _, title, _, unit = next(m for m in METRICS if m[0] == key)
            ys = [i + (j - (len(keys) - 1) / 2) * h for i in range(len(cands))]
            meds = [table[c].get(key, (0, 0, 0)) for c in cands]
            ax.barh(ys, [m[0] for m in meds], height=h, label=f"{title} ({unit})",
                    xerr=[[m[0] - m[1] for m in meds], [m[2] - m[0] for m in meds]], capsize=2)
        if keys == ("response_ms",):
            # One slow run would squash every bar: the axis ends past the
            # target, and a whisker that goes further says where it ends.
            limit = max(18, 1.5 * max(table[c].get(keys[0], (0, 0, 0))[0] for c in cands))
            ax.set_xlim(0, limit)
            ax.axvline(16, color="red", linestyle="--", linewidth=1, label="target, 16 ms")
            for y, m in zip(ys, meds):
                if m[2] > limit:
                    ax.text(limit * 0.98, y, f"max {m[2]:.0f} →", ha="right", va="center", fontsize=8,
                            bbox=dict(facecolor="white", edgecolor="none", pad=1))
            ax.legend(fontsize=8, loc="best")
        ax.set_title(" / ".join(next(m[1] for m in METRICS if m[0] == k) for k in keys) + f" ({unit})")
        ax.grid(axis="x", alpha=0.3)
        if len(keys) > 1:
            ax.legend(fontsize=8, loc="best")
    axes[0].set_yticks(range(len(cands)), [NAMES[c] for c in cands])
    fig.suptitle("Medians with min–max; lower is better")
    fig.tight_layout()
    fig.savefig(path, dpi=100)


def read_ppm(path):
    import numpy as np

    with open(path, "rb") as f:
        data = f.read()
    magic, w, h, maxval, rest = data.split(maxsplit=4)
    assert magic == b"P6" and maxval == b"255"
    return np.frombuffer(rest[: int(w) * int(h) * 3], dtype=np.uint8).reshape(int(h), int(w), 3)


def write_shots(path, shots, table):
    cands = [c for c in NAMES if c in table and os.path.exists(f"{shots}/{c}.ppm")]
    if not cands:
        return
    plt = pyplot()
    cols = 2
    rows = (len(cands) + cols - 1) // cols
    fig, axes = plt.subplots(rows, cols, figsize=(cols * 3.6, rows * 2.3), squeeze=False)
    for ax in axes.flat:
        ax.axis("off")
    for ax, c in zip(axes.flat, cands):
        ax.imshow(read_ppm(f"{shots}/{c}.ppm"), interpolation="nearest")
        ax.set_title(NAMES[c], fontsize=9)
    fig.tight_layout()
    fig.savefig(path, dpi=100)


def about_run(d):
    path = os.path.join(d, "about.txt")
    if not os.path.exists(path):
        return "no notes"
    with open(path) as f:
        return " ".join(f.read().split())


def main():
    p = argparse.ArgumentParser()
    for a in ("runs", "sizes", "inproc", "trace", "load", "manifest", "skipped", "shots", "machine", "versions", "md",
              "png", "shots-png"):
        p.add_argument(f"--{a}", required=a not in ("inproc", "trace", "load", "manifest"))
    p.add_argument("--pool", nargs="*", default=[], help="earlier runs' folders, pooled where their manifest matches")
    args = p.parse_args()
    taken, left = pool(args.manifest, args.pool) if args.manifest else ([], [(d, "no manifest") for d in args.pool])
    runs = read_runs([args.runs] + [os.path.join(d, "runs.txt") for d in taken])
    # One trace a run, in read_runs' order (a missing file reads as none).
    traces = [args.trace or ""] + [os.path.join(d, "trace.txt") for d in taken]
    pooled = [(d, about_run(d)) for d in taken]
    table, counts = summarise(runs)
    with open(args.sizes) as f:
        sizes = [line.split() for line in f if line.strip()]
    with open(args.skipped) as f:
        skipped = [line.strip() for line in f if line.strip()]
    inproc = read_inproc(args.inproc)
    write_md(args, table, counts, inproc, sizes, skipped, runs, trace_by_round(traces, runs), pooled, left)
    write_chart(args.png, table)
    write_shots(args.shots_png, args.shots, table)


if __name__ == "__main__":
    main()
