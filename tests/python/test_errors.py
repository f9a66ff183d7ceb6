"""Bad arguments raise ValueError with the runner's message for the same
options; files that cannot be read or written raise OSError."""
import pytest

import vellomar

REFUSED_RUNS = [
    (dict(p1=1.5), ["--p1", "1.5"]),
    (dict(width=0), ["--width", "0"]),
    (dict(width=65536, height=65537), ["--width", "65536", "--height", "65537"]),
    (dict(belief=2.0), ["--belief", "2.0"]),
    (dict(generator="mt19937"), ["--generator", "mt19937"]),
    (dict(sites="random"), ["--sites", "random"]),
    (dict(seed=-1), ["--seed", "-1"]),
]


@pytest.mark.parametrize("keywords,options", REFUSED_RUNS)
def test_a_bad_simulation_argument_is_refused_as_the_runner_refuses_it(batch, keywords, options):
    with pytest.raises(ValueError) as refused:
        vellomar.Simulation(**keywords)
    assert str(refused.value) == batch.refusal(*options, "--steps", 1)


def test_a_simulation_past_the_byte_lattice_is_refused_though_the_runner_takes_it(batch):
    # The runner holds such a lattice at one bit a cell; a simulation keeps a
    # byte a cell for its NumPy array and its observables.
    with pytest.raises(ValueError) as refused:
        vellomar.Simulation(width=4097, height=4096)
    assert str(refused.value) == (
        "a Simulation holds the lattice at one byte a cell, at most 16777216 cells; 4097 x 4096 is more")
    assert batch.refusal("--width", "4097", "--height", "4096", "--csv", "x.csv", "--steps", 1) == (
        "--csv needs the lattice at one byte a cell, at most 16777216 cells; 4097 x 4096 is more")
    vellomar.Simulation(width=4096, height=4096)


@pytest.mark.parametrize("call,options", [
    (lambda simulation: simulation.step(-5), ["--steps", "-5"]),
    (lambda simulation: simulation.step(2**64), ["--steps", str(2**64)]),
    (lambda simulation: simulation.run_until_consensus(-1), ["--until-consensus", "--max-steps", "-1"]),
])
def test_a_bad_step_count_is_refused_and_takes_no_step(batch, call, options):
    simulation = vellomar.Simulation()
    with pytest.raises(ValueError) as refused:
        call(simulation)
    assert str(refused.value) == batch.refusal(*options)
    assert simulation.steps == 0


REFUSED_SWEEPS = [
    (dict(sizes=[20], p1="0.3:0.7:0.15"), ["--sizes", "20", "--p1", "0.3:0.7:0.15"]),
    (dict(sizes=[200000], p1=[0.5]), ["--sizes", "200000", "--p1", "0.5"]),
    (dict(sizes=[20], p1=[1.2]), ["--sizes", "20", "--p1", "1.2"]),
    (dict(sizes=[20], p1=[0.5], max_steps=0), ["--sizes", "20", "--p1", "0.5", "--max-steps", "0"]),
    (dict(sizes=[20], p1=[0.5], sites=["original", "sideways"]),
     ["--sizes", "20", "--p1", "0.5", "--sites", "original,sideways"]),
    (dict(sizes=[20], p1=[0.5], replicas=0), ["--sizes", "20", "--p1", "0.5", "--replicas", "0"]),
]


@pytest.mark.parametrize("keywords,options", REFUSED_SWEEPS)
def test_a_bad_sweep_argument_is_refused_as_the_runner_refuses_it(batch, keywords, options):
    keywords = {"max_steps": 1000, **keywords}
    if "--max-steps" not in options:
        options = [*options, "--max-steps", "1000"]
    with pytest.raises(ValueError) as refused:
        vellomar.sweep(**keywords)
    assert str(refused.value) == batch.refusal("sweep", *options, "--out", "never")
    assert not (batch.folder / "never").exists()


@pytest.mark.parametrize("make,options", [
    (lambda: vellomar.Simulation(boundary="closed"), ["--boundary", "closed", "--steps", 1]),
    (lambda: vellomar.Simulation.from_file("unread.spn", boundary="torus"), ["--boundary", "torus", "--steps", 1]),
    (lambda: vellomar.Simulation(boundary="Periodic"), ["--boundary", "Periodic", "--steps", 1]),
    (lambda: vellomar.sweep(sizes=[10], p1=[0.5], max_steps=10, boundary=["open", "torus"]),
     ["sweep", "--sizes", 10, "--p1", "0.5", "--max-steps", 10, "--boundary", "open,torus", "--out", "never"]),
    (lambda: vellomar.sweep(sizes=[10], p1=[0.5], max_steps=10, boundary=[]),
     ["sweep", "--sizes", 10, "--p1", "0.5", "--max-steps", 10, "--boundary", "", "--out", "never"]),
])
def test_a_bad_boundary_is_refused_as_the_runner_refuses_it(batch, make, options):
    with pytest.raises(ValueError) as refused:
        make()
    assert str(refused.value) == batch.refusal(*options)
    assert "boundary" in str(refused.value)


def test_a_file_that_is_not_a_lattice_is_refused_as_the_runner_refuses_it(batch):
    path = batch.folder / "short.spn"
    path.write_text("W = 3, H = 2\n0 1 0\n1 1\n")
    with pytest.raises(ValueError) as refused:
        vellomar.Simulation.from_file(str(path))
    assert str(refused.value) == batch.refusal("--input", path, "--steps", 1)


def test_files_that_cannot_be_read_or_written_raise_os_errors(batch):
    with pytest.raises(FileNotFoundError):
        vellomar.Simulation.from_file(str(batch.folder / "missing.spn"))
    with pytest.raises(IsADirectoryError):
        vellomar.Simulation.from_file(str(batch.folder))
    simulation = vellomar.Simulation()
    with pytest.raises(OSError, match="cannot write"):
        simulation.save(str(batch.folder / "no-such-folder" / "end.spn"))
    existing = batch.folder / "kept.spn"
    existing.write_text("kept")
    with pytest.raises(OSError):
        simulation.save(str(existing / "end.spn"))
    assert existing.read_text() == "kept"
