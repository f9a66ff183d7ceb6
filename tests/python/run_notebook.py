"""Runs a notebook with nbclient in a folder of its own and checks that every
cell ran without error and that its plots came out as pictures.
Usage: run_notebook.py NOTEBOOK"""
import sys
import tempfile

import nbformat
from nbclient import NotebookClient


def main(path):
    notebook = nbformat.read(path, as_version=4)
    with tempfile.TemporaryDirectory() as folder:
        # A cell that raises stops the run with CellExecutionError.
        NotebookClient(notebook, timeout=300, kernel_name="python3",
                       resources={"metadata": {"path": folder}}).execute()
    pictures = sum("image/png" in output.get("data", {})
                   for cell in notebook.cells if cell.cell_type == "code" for output in cell.outputs)
    ran = [cell for cell in notebook.cells if cell.cell_type == "code"]
    if pictures < 2 or any(cell.execution_count is None for cell in ran):
        sys.exit(f"FAIL: {path}: {len(ran)} code cells, {pictures} pictures; expected every cell run and 2 pictures")
    print(f"ok: {path}: {len(ran)} code cells ran, {pictures} pictures")


if __name__ == "__main__":
    main(sys.argv[1])
