"""What the tests of the Python module share: the batch runner they compare
it with (VELLOMAR_BATCH), run in a folder of the test's own."""
import os
import subprocess
from pathlib import Path

import pytest

SOURCE = Path(__file__).resolve().parents[2]


class Batch:
    def __init__(self, program, folder):
        self.program = program
        self.folder = folder

    def run(self, *arguments, expect=0):
        """Runs vellomar-batch with the arguments; returns its standard output."""
        done = subprocess.run([self.program, *map(str, arguments)], cwd=self.folder, capture_output=True,
                              text=True, timeout=300)
        assert done.returncode == expect, done.stderr
        return done.stdout if expect == 0 else done.stderr

    def refusal(self, *arguments):
        """The message of the one line vellomar-batch refuses the arguments with."""
        line = self.run(*arguments, expect=2).strip()
        assert line.startswith("vellomar-batch: ") and "\n" not in line, line
        return line[len("vellomar-batch: "):]


@pytest.fixture
def batch(tmp_path):
    return Batch(os.environ["VELLOMAR_BATCH"], tmp_path)


def read_spn(path):
    """The lattice of a .spn file as rows of cells, row 0 (the bottom) first."""
    lines = Path(path).read_text().splitlines()
    rows = [[int(value) for value in line.split()] for line in lines[1:]]
    return rows[::-1]
