"""The environment of a process that a Python test starts: its own with
changes, for the test scripts of every folder (each puts tests/support on
sys.path)."""

import os


def environment(changes):
    """os.environ with changes ({NAME: value}) made: a value of None removes
    NAME, as a test that starts the program without something asks."""
    env = dict(os.environ)
    for name, value in changes.items():
        if value is None:
            env.pop(name, None)
        else:
            env[name] = value
    return env
