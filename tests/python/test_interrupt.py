"""Ctrl-C (here _thread.interrupt_main from a timer thread) stops step,
run_until_consensus and sweep with KeyboardInterrupt within a fraction of a
second, and leaves the simulation at the steps taken."""
import _thread
import threading
import time

import pytest

import vellomar
from conftest import read_spn

# Generous for a loaded machine; the stop itself takes a chunk of steps.
MOST_SECONDS_TO_STOP = 2.0


def interrupted(call):
    """Calls call with Ctrl-C 0.3 s in; returns the seconds from Ctrl-C to KeyboardInterrupt."""
    sent = []
    timer = threading.Timer(0.3, lambda: (sent.append(time.monotonic()), _thread.interrupt_main()))
    timer.start()
    try:
        with pytest.raises(KeyboardInterrupt):
            call()
    finally:
        timer.cancel()
    assert sent, "the call ended before Ctrl-C"
    seconds = time.monotonic() - sent[0]
    print(f"stopped {seconds:.3f} s after Ctrl-C")
    assert seconds < MOST_SECONDS_TO_STOP
    return seconds


OPTIONS = ["--width", 400, "--height", 300, "--p1", "0.5", "--seed", 2, "--generator", "original"]


@pytest.mark.parametrize("call", [
    lambda simulation: simulation.step(10**13),
    lambda simulation: simulation.run_until_consensus(10**13),
])
def test_ctrl_c_stops_the_steps_and_leaves_those_taken(batch, call):
    simulation = vellomar.Simulation(width=400, height=300, p1=0.5, seed=2, generator="original")
    interrupted(lambda: call(simulation))
    taken = simulation.steps
    assert 0 < taken < 10**13
    batch.run(*OPTIONS, "--steps", taken, "--output", "end.spn")
    assert simulation.lattice.tolist() == read_spn(batch.folder / "end.spn")
    # It goes on from there as one run.
    simulation.step(1000)
    batch.run(*OPTIONS, "--steps", taken + 1000, "--output", "on.spn")
    assert simulation.lattice.tolist() == read_spn(batch.folder / "on.spn")


def test_ctrl_c_stops_a_sweep_and_the_next_one_runs_whole():
    interrupted(lambda: vellomar.sweep(sizes=[300], p1=[0.5], replicas=50, max_steps=10**12, threads=2))
    runs = vellomar.sweep(sizes=[5], p1=[0.5], replicas=3, max_steps=10**6)
    assert len(runs) == 3 and set(runs["consensus"]) <= {"0", "1"}
