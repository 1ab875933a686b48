"""The statistics by which bench/report.py calls a target met: the median's
confidence interval, the verdict on it, pairing rounds and counting trace
steps across pooled runs, and which earlier runs may be pooled."""

import os
import sys
import tempfile
import unittest

# The source tree stays as it is: no __pycache__ beside report.py.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "bench"))
import report  # noqa: E402


class MedianInterval(unittest.TestCase):
    def test_known_ranks(self):
        # (values, the interval's ends, its coverage). The ranks for 21, 31
        # and 100 values are those of the published tables of the sign test.
        cases = [
            (list(range(1, 6)), None, None),  # 2 / 2^5 > 5 %: no 95 % interval
            ([6, 5, 4, 3, 2, 1], (1, 6), 1 - 2 / 64),  # unsorted input
            (list(range(1, 22)), (6, 16), 0.97340),
            (list(range(1, 32)), (10, 22), 0.97055),
            (list(range(1, 101)), (40, 61), 0.96480),
            ([1.5] * 10, (1.5, 1.5), 0.97852),
        ]
        for values, ends, coverage in cases:
            with self.subTest(n=len(values)):
                got = report.median_interval(values)
                if ends is None:
                    self.assertIsNone(got)
                    continue
                self.assertEqual(got[:2], ends)
                self.assertAlmostEqual(got[2], coverage, places=4)
                self.assertGreaterEqual(got[2], 0.95)


class Verdict(unittest.TestCase):
    def test_interval_against_bound(self):
        cases = [
            ((0.95, 0.99, 0.97), "met"),
            ((0.97, 1.00, 0.97), "met"),  # the upper end on the bound is within it
            ((1.01, 1.05, 0.97), "not met"),
            ((1.00, 1.04, 0.97), "undecided"),  # the lower end on the bound is not above it
            ((0.98, 1.02, 0.97), "undecided"),
            (None, "undecided"),
        ]
        for interval, said in cases:
            with self.subTest(interval=interval):
                self.assertEqual(report.verdict(interval, 1.00), said)


def write(folder, name, text):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "w") as f:
        f.write(text)


class Pooling(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.addCleanup(self.tmp.cleanup)

    def test_rounds_pair_within_their_own_run(self):
        # Both runs have rounds 1 and 2; paired across runs by round alone,
        # ours of one run would meet the peer of the other.
        lines = [
            "candidate=ours round=1 status=ok first_paint_ms=100\ncandidate=peer round=1 status=ok first_paint_ms=100\n"
            "candidate=ours round=2 status=ok first_paint_ms=90\ncandidate=peer round=2 status=ok first_paint_ms=100\n",
            "candidate=ours round=1 status=ok first_paint_ms=400\ncandidate=peer round=1 status=ok first_paint_ms=200\n"
            "candidate=peer round=2 status=ok first_paint_ms=100\ncandidate=ours round=2 status=ok first_paint_ms=300\n",
        ]
        paths = []
        for i, text in enumerate(lines):
            write(self.tmp.name, f"runs{i}.txt", text)
            paths.append(os.path.join(self.tmp.name, f"runs{i}.txt"))
        median, _, _, count, _ = report.paired(report.read_runs(paths), "ours", "peer", "first_paint_ms")
        self.assertEqual(count, 4)
        self.assertAlmostEqual(median, (1.0 + 2.0) / 2)

    def test_steps_count_from_the_fork_of_their_own_run(self):
        # Round 1 of both runs; each run's steps are counted from the fork
        # that its own probe line gives, the probe's first frame joins them,
        # and ours is set against the peer of its own run.
        probe = ["candidate=ours round=1 status=ok first_paint_ms=30 fork_unix_us=1000000\n"
                 "candidate=peer round=1 status=ok first_paint_ms=30 fork_unix_us=2000000\n",
                 "candidate=ours round=1 status=ok first_paint_ms=50 fork_unix_us=5000000\n"
                 "candidate=peer round=1 status=ok first_paint_ms=30 fork_unix_us=6000000\n"]
        trace = ["candidate=ours round=1 launch=990000 main=1010000\ncandidate=peer round=1 launch=1990000 main=2004000\n",
                 "candidate=ours round=1 launch=4990000 main=5020000\ncandidate=peer round=1 launch=5990000 main=6001000\n"]
        runs, traces = [], []
        for i in range(2):
            write(self.tmp.name, f"runs{i}.txt", probe[i])
            write(self.tmp.name, f"trace{i}.txt", trace[i])
            runs.append(os.path.join(self.tmp.name, f"runs{i}.txt"))
            traces.append(os.path.join(self.tmp.name, f"trace{i}.txt"))
        rounds = report.trace_by_round(traces, report.read_runs(runs))
        steps = report.all_rounds(rounds)["ours"]
        self.assertEqual(sorted(steps["main"]), [10.0, 20.0])
        self.assertEqual(sorted(steps[report.PROBE_FRAME]), [30.0, 50.0])
        self.assertEqual(sorted(report.step_differences(rounds, "ours", "peer", "main")), [6.0, 19.0])

    def test_only_runs_of_the_same_binaries_are_pooled(self):
        base = "candidates qzv-win32 win32\nbinary qzv-win32 aaaa\nbinary win32 bbbb\nversions wine 8.0\n"
        mine = os.path.join(self.tmp.name, "mine.txt")
        write(self.tmp.name, "mine.txt", base)
        runs = "candidate=win32 round=1 status=ok\n"
        earlier = {
            "same": (base, None),
            "rebuilt": (base.replace("aaaa", "cccc"), "binary qzv-win32 differs"),
            "all candidates": (base.replace("win32\n", "win32 gtk\n", 1) + "binary gtk dddd\n", "candidates differs"),
            "other wine": (base.replace("8.0", "9.0"), "versions differs"),
            "no peer": (base.replace("binary win32 bbbb\n", ""), "binary win32 differs"),
        }
        for name, (manifest, _) in earlier.items():
            write(os.path.join(self.tmp.name, name), "manifest.txt", manifest)
            write(os.path.join(self.tmp.name, name), "runs.txt", runs)
        write(os.path.join(self.tmp.name, "unfinished"), "runs.txt", runs)
        dirs = [os.path.join(self.tmp.name, d) for d in list(earlier) + ["unfinished"]]
        taken, left = report.pool(mine, dirs)
        self.assertEqual(taken, [os.path.join(self.tmp.name, "same")])
        why = {os.path.basename(d): reason for d, reason in left}
        for name, (_, reason) in earlier.items():
            if reason is not None:
                with self.subTest(run=name):
                    self.assertEqual(why[name], reason)
        self.assertEqual(why["unfinished"], "no manifest or rounds")


if __name__ == "__main__":
    unittest.main()
