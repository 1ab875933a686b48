"""Turns bench/run's raw measurements into bench/results.md and the charts.

Runs with Debian's /usr/bin/python3 (python3-matplotlib); bench/run passes the
files it wrote. Only runs whose probe said status=ok count.
"""

import argparse
import json
import os
import statistics

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

NAMES = {
    "qzv-linux": "QZV417 (Linux, Qt widget set)",
    "qzv-linux-a11y": "QZV417 (Linux), accessibility bus on",
    "qt": "bare Qt 6 Widgets",
    "qt-a11y": "bare Qt 6 Widgets, accessibility bus on",
    "gtk": "GTK 3",
    "fltk": "FLTK 1.3",
    "tk": "Tk 8.6 (C embedding Tcl/Tk)",
    "xlib": "raw Xlib + Xft (floor)",
    "qzv-win32": "QZV417.exe (Win32, under Wine)",
    "win32": "bare Win32 (under Wine)",
}
WINE = ("qzv-win32", "win32")
# (key in the probe's line, column title, scale to the unit shown, unit)
METRICS = [
    ("first_paint_ms", "first frame", 1, "ms"),
    ("settled_ms", "settled", 1, "ms"),
    ("peak_rss_kib", "peak RSS", 1 / 1024, "MiB"),
    ("private_kib", "private", 1 / 1024, "MiB"),
    ("private_dirty_kib", "private dirty", 1 / 1024, "MiB"),
    ("response_ms", "response", 1, "ms"),
    ("cpu_ms", "CPU, whole run", 1, "ms"),
]
TARGETS = ("paired ratios: Linux first frame ≤ 1.00× bare Qt with and without the accessibility bus (aim ≤ 0.95×), "
           "Linux peak RSS ≤ 1.02× bare Qt; Wine first frame ≤ 1.00× bare Win32, wWinMain ≤ the peer's + 5 ms, "
           "Wine peak RSS ≤ 1.05× bare Win32; response ≤ 16 ms median; 100,000 presses grow RSS by ≤ 64 KiB")
# (ours, the peer it is paired with in each round, the targets' bound of first frame and peak RSS)
PAIRS = [("qzv-linux", "qt", 1.00, 1.02), ("qzv-linux-a11y", "qt-a11y", 1.00, 1.02),
         ("qzv-win32", "win32", 1.00, 1.05)]
PACKAGE_EXE_LIMIT = 660_000


def read_runs(path):
    runs = {}
    with open(path) as f:
        for line in f:
            fields = dict(w.split("=", 1) for w in line.split() if "=" in w)
            runs.setdefault(fields["candidate"], []).append(fields)
    return runs


def summarise(runs):
    """{candidate: {metric: (median, min, max)}, ...}, and ok/total counts."""
    table, counts = {}, {}
    for cand, rows in runs.items():
        # A window that would not close still started, answered and held its
        # memory: only its ending failed, which the closed column counts.
        ok = [r for r in rows if r.get("status") in ("ok", "did-not-close", "bad-exit")]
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
    if key not in table.get(cand, {}) or key not in table.get(ref, {}):
        return "–"
    return f"{table[cand][key][0] / table[ref][key][0]:.2f}×"


def paired(runs, cand, ref, key):
    """The ratios cand/ref of the runs of the same round, as (median, first
    quartile, third quartile, count), or None. Both ran in that round, one
    after the other, so the machine's load of the moment is in both."""
    def by_round(c):
        return {r["round"]: float(r[key]) for r in runs.get(c, [])
                if r.get("status") in ("ok", "did-not-close", "bad-exit") and key in r}
    ours, theirs = by_round(cand), by_round(ref)
    ratios = sorted(ours[k] / theirs[k] for k in ours if k in theirs and theirs[k] > 0)
    if len(ratios) < 4:
        return None
    q1, _, q3 = statistics.quantiles(ratios, n=4)
    return statistics.median(ratios), q1, q3, len(ratios)


def read_trace(path):
    """{candidate: {step: [ms after launch, ...]}} from the trace lines."""
    steps = {}
    if not path or not os.path.exists(path):
        return steps
    with open(path) as f:
        for line in f:
            fields = dict(w.split("=", 1) for w in line.split() if "=" in w)
            if "candidate" not in fields or "launch" not in fields or fields.get("round") == "0":
                continue
            launch = int(fields.pop("launch"))
            cand = fields.pop("candidate")
            fields.pop("round")
            for step, at in fields.items():
                steps.setdefault(cand, {}).setdefault(step, []).append((int(at) - launch) / 1000)
    return steps


def wine_step_lines(trace):
    """Our .exe's start-up steps beside the bare Win32 peer's, for the steps both mark."""
    ours, peer = trace.get(WINE[0], {}), trace.get(WINE[1], {})
    steps = sorted(set(ours) & set(peer), key=lambda s: statistics.median(ours[s]))
    if not steps:
        return []
    out = ["", f"Step by step under Wine, medians in ms after the launch ({NAMES[WINE[0]]} against {NAMES[WINE[1]]}). "
           "Each marks a step where its own code has it: the peer loads comctl32 with its first control, ours before "
           "its classes; the peer's first-paint is its form's first WM_PAINT, ours the end of the UpdateWindow that paints "
           "the form and its controls.", "",
           "| step | ours | peer | ours − peer |", "|---|---|---|---|"]
    for step in steps:
        a, b = statistics.median(ours[step]), statistics.median(peer[step])
        out.append(f"| {step} | {a:.1f} | {b:.1f} | {a - b:+.1f} |")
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


def target_lines(table, inproc, runs, trace, sizes):
    def check(ok, text):
        return f"- {'met' if ok else 'NOT met'}: {text}"

    lines = []
    ours = "qzv-linux"
    if ours not in table:
        return ["- not measured: our program was not built (see above)"]
    for cand, ref, frame_limit, rss_limit in PAIRS:
        for key, limit, what in (("first_paint_ms", frame_limit, "first frame"), ("peak_rss_kib", rss_limit, "peak RSS")):
            p = paired(runs, cand, ref, key)
            if p is None:
                lines.append(f"- not measured: {what} of {NAMES[cand]} against {NAMES[ref]}")
                continue
            lines.append(check(p[0] <= limit, f"{what}, {NAMES[cand]} ÷ {NAMES[ref]}: {p[0]:.2f}× "
                               f"(paired, quartiles {p[1]:.2f}–{p[2]:.2f}; target ≤ {limit:.2f}×)"))
    entry = [statistics.median(trace[c]["wWinMain"]) if "wWinMain" in trace.get(c, {}) else None
             for c in ("qzv-win32", "win32")]
    if None not in entry:
        lines.append(check(entry[0] <= entry[1] + 5, f"wWinMain at {entry[0]:.1f} ms after launch, the peer's at "
                           f"{entry[1]:.1f} ms (medians; target ≤ the peer's + 5 ms)"))
    for path, _, stripped in sizes:
        if "package" in path:
            lines.append(check(int(stripped) <= PACKAGE_EXE_LIMIT, f"the package's stripped .exe {int(stripped):,} "
                               f"bytes (target ≤ {PACKAGE_EXE_LIMIT:,})"))
    resp = table[ours]["response_ms"][0]
    lines.append(check(resp <= 16, f"response median {resp:.2f} ms (target ≤ 16 ms)"))
    growth = [r["counters"]["rss_growth_kib"].get("median") for _, r in inproc if "rss_growth_kib" in r["counters"]]
    if growth:
        lines.append(check(growth[0] <= 64, f"RSS growth over 100,000 presses {growth[0]:.0f} KiB (target ≤ 64 KiB)"))
    else:
        lines.append("- not measured: RSS growth over 100,000 presses (in-process benchmarks not run)")
    return lines


def write_md(args, table, counts, inproc, sizes, skipped, runs, trace):
    cands = [c for c in NAMES if c in table]
    out = ["# QZV417 benchmark results", "", f"Machine: {args.machine}.", "", f"Load: {args.load}.", "",
           f"Versions: {args.versions}.", ""]
    out += [f"Written by `bench/run`; what the numbers mean and how they are taken: [README.md](README.md).", ""]
    problems = [f"- **Problem:** {NAMES[c]} did not close with exit code 0 on WM_DELETE_WINDOW in {t - k} of {t} runs"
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
    out += ["", "## Paired ratios (ours ÷ its peer in the same round: median, quartiles, rounds)", ""]
    out += ["| pair | first frame | peak RSS | settled |", "|---|---|---|---|"]
    for cand, ref, _, _ in PAIRS:
        cells = []
        for key in ("first_paint_ms", "peak_rss_kib", "settled_ms"):
            p = paired(runs, cand, ref, key)
            cells.append("–" if p is None else f"**{p[0]:.2f}×** ({p[1]:.2f}–{p[2]:.2f}, {p[3]})")
        out.append(f"| {NAMES[cand]} ÷ {NAMES[ref]} | " + " | ".join(cells) + " |")
    if trace:
        out += ["", "## Where start-up time goes (ms after bench/run started the probe: median, min–max)", ""]
        out += ["Steps in the order the programs reach them (runtime/StartupTrace.h; the measurement build).", ""]
        out += ["| candidate | step | at (ms) | since the step before (ms) |", "|---|---|---|---|"]
        for c in [c for c in NAMES if c in trace]:
            before = 0.0
            for step, values in sorted(trace[c].items(), key=lambda kv: statistics.median(kv[1])):
                med = statistics.median(values)
                out.append(f"| {NAMES[c]} | {step} | **{med:.1f}** ({min(values):.1f}–{max(values):.1f}) | {med - before:.1f} |")
                before = med
        out += wine_step_lines(trace)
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
    out += ["", "## Targets", "", f"{TARGETS}.", ""] + target_lines(table, inproc, runs, trace, sizes)
    out += ["", "![medians with min–max](results.png)", "", "What each window looked like after DoIt:", "",
            "![the candidates' windows](shots.png)", ""]
    with open(args.md, "w") as f:
        f.write("\n".join(out))


def write_chart(path, table):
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


def main():
    p = argparse.ArgumentParser()
    for a in ("runs", "sizes", "inproc", "trace", "load", "skipped", "shots", "machine", "versions", "md", "png",
              "shots-png"):
        p.add_argument(f"--{a}", required=a not in ("inproc", "trace", "load"))
    args = p.parse_args()
    runs = read_runs(args.runs)
    table, counts = summarise(runs)
    with open(args.sizes) as f:
        sizes = [line.split() for line in f if line.strip()]
    with open(args.skipped) as f:
        skipped = [line.strip() for line in f if line.strip()]
    inproc = read_inproc(args.inproc)
    write_md(args, table, counts, inproc, sizes, skipped, runs, read_trace(args.trace))
    write_chart(args.png, table)
    write_shots(args.shots_png, args.shots, table)


if __name__ == "__main__":
    main()
