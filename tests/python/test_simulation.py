"""Simulation against the batch runner: its lattice after n steps is the file
`vellomar-batch ... --steps n --output` writes, its observables the --csv
line of that step, whatever the size, seed, belief, generator, site choice and edges."""
import numpy as np
import pytest

import vellomar
from conftest import SOURCE, read_spn

# width, height, p1, seed, belief, generator, sites, boundary, steps (taken in two calls)
RANDOM_STARTS = [
    (20, 20, 0.5, 1, 1.0, "pcg64", "original", "open", 5000),
    (33, 17, 0.3, 7, 0.6, "original", "uniform", "open", 20000),
    (1, 9, 0.5, 2, 1.0, "original", "original", "open", 300),
    (64, 48, 0.55, 11, 0.25, "pcg64", "uniform", "open", 1_300_000),
    (120, 90, 0.45, 4, 1.0, "original", "original", "open", 2_000_000),
    (20, 20, 0.5, 1, 1.0, "pcg64", "original", "periodic", 5000),
    (33, 17, 0.3, 7, 0.6, "original", "uniform", "periodic", 20000),
    (1, 9, 0.5, 2, 1.0, "original", "original", "periodic", 300),
    (120, 90, 0.45, 4, 1.0, "pcg64", "uniform", "periodic", 2_000_000),
]


def runner_options(width, height, p1, seed, belief, generator, sites, boundary="open"):
    return ["--width", width, "--height", height, "--p1", repr(p1), "--seed", seed, "--belief", repr(belief),
            "--generator", generator, "--sites", sites, "--boundary", boundary]


def check_observables(batch, simulation):
    """The observables are the last line of the runner's run.csv, at the same step."""
    header, *lines = (batch.folder / "run.csv").read_text().splitlines()
    last = dict(zip(header.split(","), lines[-1].split(",")))
    assert int(last.pop("step")) == simulation.steps
    observed = simulation.observables()
    assert observed.keys() == last.keys()
    for name, text in last.items():
        assert observed[name] == float(text), name


def check_against_runner(batch, simulation, options, steps):
    batch.run(*options, "--steps", steps, "--output", "end.spn", "--csv", "run.csv", "--every", max(steps, 1))
    simulation.save(batch.folder / "mine.spn")
    assert (batch.folder / "mine.spn").read_bytes() == (batch.folder / "end.spn").read_bytes()
    lattice = simulation.lattice
    assert lattice.dtype == np.uint8
    assert lattice.tolist() == read_spn(batch.folder / "end.spn")
    assert simulation.steps == steps
    check_observables(batch, simulation)


@pytest.mark.parametrize("width,height,p1,seed,belief,generator,sites,boundary,steps", RANDOM_STARTS)
def test_steps_give_the_runners_lattice_and_observables(batch, width, height, p1, seed, belief, generator, sites,
                                                        boundary, steps):
    simulation = vellomar.Simulation(width=width, height=height, p1=p1, seed=seed, belief=belief,
                                     generator=generator, sites=sites, boundary=boundary)
    assert simulation.lattice.shape == (height, width)
    simulation.step(steps // 3)
    simulation.step(steps - steps // 3)
    options = runner_options(width, height, p1, seed, belief, generator, sites, boundary)
    check_against_runner(batch, simulation, options, steps)


@pytest.mark.parametrize("seed,generator,sites,belief", [(5, "original", "original", 1.0), (9, "pcg64", "uniform", 0.7)])
def test_a_file_start_gives_the_runners_lattice(batch, seed, generator, sites, belief):
    sample = SOURCE / "packaging" / "sample.spn"
    simulation = vellomar.Simulation.from_file(str(sample), seed=seed, belief=belief, generator=generator,
                                               sites=sites)
    assert simulation.lattice.tolist() == read_spn(sample)
    simulation.step(150_000)
    options = ["--input", sample, "--seed", seed, "--belief", repr(belief), "--generator", generator,
               "--sites", sites]
    check_against_runner(batch, simulation, options, 150_000)


@pytest.mark.parametrize("width,height,p1,seed,generator,boundary,max_steps", [
    (15, 15, 0.5, 3, "original", "open", 10**8),
    (24, 10, 0.6, 8, "pcg64", "open", 10**8),
    (40, 40, 0.5, 1, "pcg64", "open", 5000),
    (7, 7, 1.0, 1, "pcg64", "open", 100),
    (100, 100, 0.5, 2, "pcg64", "open", 10**9),
    (15, 15, 0.5, 3, "original", "periodic", 10**8),
    (24, 10, 0.6, 8, "pcg64", "periodic", 10**8),
])
def test_run_until_consensus_stops_where_the_runner_does(batch, width, height, p1, seed, generator, boundary,
                                                         max_steps):
    options = runner_options(width, height, p1, seed, 1.0, generator, "original", boundary)
    simulation = vellomar.Simulation(width=width, height=height, p1=p1, seed=seed, generator=generator,
                                     boundary=boundary)
    agreed = simulation.run_until_consensus(max_steps)
    line = batch.run(*options, "--until-consensus", "--max-steps", max_steps, "--output", "end.spn",
                     "--csv", "run.csv", "--every", max_steps)
    _, steps, ones, consensus = line.splitlines()[-1].split(",")
    assert simulation.steps == int(steps)
    assert agreed == (consensus in ("0", "1"))
    assert int(simulation.lattice.sum()) == int(ones)
    assert simulation.lattice.tolist() == read_spn(batch.folder / "end.spn")
    check_observables(batch, simulation)
