"""sweep and summarise against `vellomar-batch sweep`: the DataFrames written
as CSV the way the README says are runs.csv and summary.csv byte for byte."""
import pandas as pd
import pytest

import vellomar

# As the README tells: the shortest form of each value, as the runner writes them.
def as_csv(frame):
    return frame.to_csv(index=False, float_format="%.12g", lineterminator="\n")


# Python's keywords and the runner's options of the same sweep. Short runs
# leave some unfinished, and points with no consensus leave empty columns.
SWEEPS = [
    (dict(sizes=[12, (9, 14)], p1=[0.3, 0.5, 0.7], replicas=8, seed=3, max_steps=2000, belief=0.8,
          generator="original", sites=["original", "uniform"], threads=2),
     ["--sizes", "12,9x14", "--p1", "0.3,0.5,0.7", "--replicas", 8, "--seed", 3, "--max-steps", 2000,
      "--belief", "0.8", "--generator", "original", "--sites", "original,uniform", "--threads", 2]),
    (dict(sizes=[1, 16], p1="0.2:0.8:0.3", replicas=12, seed=4294967290, max_steps=10**8),
     ["--sizes", "1,16", "--p1", "0.2:0.8:0.3", "--replicas", 12, "--seed", 4294967290, "--max-steps", "1e8"]),
    (dict(sizes=30, p1=0.5, replicas=5, max_steps=50, generator="pcg64", sites="uniform"),
     ["--sizes", 30, "--p1", "0.5", "--replicas", 5, "--max-steps", 50, "--sites", "uniform"]),
    (dict(sizes=[10, (6, 9)], p1=[0.4, 0.5], replicas=6, seed=2, max_steps=10**7, boundary=["open", "periodic"]),
     ["--sizes", "10,6x9", "--p1", "0.4,0.5", "--replicas", 6, "--seed", 2, "--max-steps", "1e7",
      "--boundary", "open,periodic"]),
    (dict(sizes=[12], p1=[0.5], replicas=4, max_steps=10**7, boundary="periodic"),
     ["--sizes", 12, "--p1", "0.5", "--replicas", 4, "--max-steps", "1e7", "--boundary", "periodic"]),
]


@pytest.mark.parametrize("keywords,options", SWEEPS)
def test_sweep_and_summarise_give_the_runners_files(batch, keywords, options):
    runs = vellomar.sweep(**keywords)
    batch.run("sweep", *options, "--out", "study")
    study = batch.folder / "study"
    assert as_csv(runs) == (study / "runs.csv").read_text()
    assert as_csv(vellomar.summarise(runs)) == (study / "summary.csv").read_text()
    # runs.csv read back by pandas summarises alike.
    assert as_csv(vellomar.summarise(pd.read_csv(study / "runs.csv"))) == (study / "summary.csv").read_text()
    # Runs written before the boundary column came ran on open edges.
    if "boundary" not in keywords:
        older = pd.read_csv(study / "runs.csv").drop(columns="boundary")
        assert as_csv(vellomar.summarise(older)) == (study / "summary.csv").read_text()


def test_summarise_of_no_runs_has_the_summary_columns_and_no_row():
    runs = vellomar.sweep(sizes=[4], p1=[0.5], replicas=2, max_steps=1000)
    summary = vellomar.summarise(runs.iloc[0:0])
    assert len(summary) == 0
    assert ",".join(summary.columns) == as_csv(vellomar.summarise(runs)).splitlines()[0]


def test_summarise_refuses_an_unknown_consensus():
    runs = vellomar.sweep(sizes=[4], p1=[0.5], replicas=2, max_steps=1000)
    runs.loc[1, "consensus"] = "maybe"
    with pytest.raises(ValueError, match="consensus maybe"):
        vellomar.summarise(runs)
