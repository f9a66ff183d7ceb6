"""The README's Python example: the exit probability of a sweep, drawn with
matplotlib. Usage: PYTHONPATH=build/python python3 docs/python_example.py PICTURE.png"""
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt

import vellomar

runs = vellomar.sweep(sizes=[10, 20, 40], p1=[0.3, 0.4, 0.45, 0.5, 0.55, 0.6, 0.7], replicas=200, seed=1,
                      max_steps=10**9, sites="uniform")
summary = vellomar.summarise(runs)
for (width, height), point in summary.groupby(["width", "height"]):
    plt.errorbar(point.p1, point.exit_probability, marker="o", capsize=3, label=f"{width} × {height}",
                 yerr=[point.exit_probability - point.ci_low, point.ci_high - point.exit_probability])
plt.xlabel("P(S = 1) at the start")
plt.ylabel("exit probability (every cell 1)")
plt.legend()
plt.savefig(sys.argv[1], dpi=80)
