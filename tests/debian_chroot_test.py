"""scripts/debian-chroot --dry-run: the suites it makes a chroot of, what it
would run for them, and that it refuses any other suite before it does
anything."""

import os
import subprocess
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(__file__), "..", "scripts", "debian-chroot")


def dry_run(*args, cache):
    return subprocess.run([SCRIPT, "--dry-run", *args], capture_output=True, text=True,
                          env={**os.environ, "QZV_CHROOT_CACHE": cache}, timeout=30)


class DryRun(unittest.TestCase):
    def setUp(self):
        self.cache = tempfile.mkdtemp()
        self.addCleanup(os.rmdir, self.cache)

    def test_refuses_unknown_suites(self):
        # Names a user may mistype or that apt knows but this script does not
        # set up: each must end with status 2 before any command is printed.
        for suite in ["sid", "bullseye", "Trixie", "trixie-updates", "../trixie", "", "-R"]:
            with self.subTest(suite=suite):
                result = dry_run(suite, cache=self.cache)
                self.assertEqual(result.returncode, 2, result.stderr)
                self.assertEqual(result.stdout, "")
                self.assertIn("usage: scripts/debian-chroot", result.stderr)
                self.assertEqual(os.listdir(self.cache), [])

    def test_known_suites(self):
        for suite in ["bookworm", "trixie"]:
            with self.subTest(suite=suite):
                result = dry_run(suite, "--quick", cache=self.cache)
                self.assertEqual(result.returncode, 0, result.stderr)
                lines = result.stdout.splitlines()
                strap = [line for line in lines if line.startswith("mmdebstrap ")]
                self.assertEqual(len(strap), 1, result.stdout)
                self.assertIn(f" {suite} {os.path.join(self.cache, suite)} ", strap[0])
                # The tests, and only they, in a network namespace of their
                # own, with what was given passed on to ./test.
                net = [line for line in lines if "--net" in line]
                self.assertEqual(len(net), 1, result.stdout)
                self.assertIn("./test", net[0])
                self.assertTrue(net[0].rstrip().endswith(" --quick"), net[0])
                # A dry run makes nothing.
                self.assertEqual(os.listdir(self.cache), [])


if __name__ == "__main__":
    unittest.main()
