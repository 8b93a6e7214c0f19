"""Makes the workloads, runs layoutio and its peers side by side, checks the outputs and prints one table.

Each file of cases/ has a function `run(bench)` for one family of translators. Times are those of whole
processes, the median of a few runs; a program and its peer are run in turn, so that a change in the machine's
load falls on both alike. The exit status is 1 when a check of an output fails; a missed target
is shown in the table.
"""

import argparse
import json
import runpy
import statistics
import subprocess
import sys
import tempfile
from collections import namedtuple
from pathlib import Path

HERE = Path(__file__).resolve().parent
ROOT = HERE.parent
KLAYOUT_TOOLS = "/usr/lib/klayout"

Measurement = namedtuple("Measurement", "seconds mebibytes output")

# Linux carries a process's peak memory across exec, and Python starts a program from a process that shares its
# own memory. The checks make this process large, so the measured programs are started by a small one.
LAUNCHER = r"""
import json, os, subprocess, sys, time
for line in sys.stdin:
    command, log = json.loads(line)
    with open(log, "w") as output:
        start = time.perf_counter()
        process = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=output, stderr=output)
        _, wait_status, usage = os.wait4(process.pid, 0)
    seconds = time.perf_counter() - start
    print(json.dumps([seconds, os.waitstatus_to_exitcode(wait_status), usage.ru_maxrss]), flush=True)
"""


class Bench:
    def __init__(self, folder, repeats):
        self.folder = folder
        self.repeats = repeats
        self.rows = []
        self.failures = []
        self.launcher = subprocess.Popen([sys.executable, "-c", LAUNCHER], stdin=subprocess.PIPE,
                                         stdout=subprocess.PIPE, text=True)

    def workload(self, name, scale=1):
        """Returns the folder that holds the files of one of workloads.py's sets, made at the first use."""
        return self.generated(f"{name}-{scale}", lambda folder: subprocess.run(
            [sys.executable, HERE / "workloads.py", folder, name, "--scale", str(scale)],
            check=True, stdout=sys.stderr))

    def generated(self, name, fill):
        """Returns a folder that `fill(folder)` has filled, in this run or an earlier one."""
        folder = self.folder / name
        if not (folder / "complete").exists():
            folder.mkdir(parents=True, exist_ok=True)
            fill(folder)
            (folder / "complete").touch()
        return folder

    def output(self, name):
        """Returns a path for a file that a measured program writes."""
        return self.folder / name

    def measure(self, *command, status=0):
        """Runs a program, which must exit with `status`; returns its median time and its peak memory."""
        return self.paired(command, status=status)[0]

    def paired(self, *commands, status=0):
        """Runs the programs one after the other, in rounds; each must exit with `status`. Returns for each its
        median time and its largest peak memory."""
        commands = [[str(word) for word in command] for command in commands]
        rounds = [[self._run(command, status) for command in commands] for _ in range(self.repeats)]
        return [Measurement(statistics.median(run.seconds for run in runs), max(run.mebibytes for run in runs),
                            runs[0].output) for runs in zip(*rounds)]

    # The commands of layoutio and of KLayout, for `paired`.
    @staticmethod
    def our_command(*steps):
        return [ROOT / "build" / "layoutio", "--quiet", *steps]

    @staticmethod
    def klayout_tool_command(name, *arguments):
        """Runs strm2gds, strm2oas or strmxor."""
        return ["env", f"LD_LIBRARY_PATH={KLAYOUT_TOOLS}", f"{KLAYOUT_TOOLS}/{name}", *arguments]

    @staticmethod
    def klayout_script_command(script, **variables):
        """Runs a script, given by its path within the project."""
        return klayout_command(script, variables)

    def ours(self, *steps, status=0):
        return self.measure(*self.our_command(*steps), status=status)

    def klayout_tool(self, name, *arguments, status=0):
        return self.measure(*self.klayout_tool_command(name, *arguments), status=status)

    def klayout_script(self, script, **variables):
        return self.measure(*self.klayout_script_command(script, **variables))

    def row(self, name, ours, peer_name, peer, ratio=None, mebibytes=None, note=""):
        """Adds a line to the table. `ratio` and `mebibytes` are the most that `ours` should take."""
        targets = []
        if ratio is not None:
            targets.append((f"{ratio:g}x", ours.seconds <= ratio * peer.seconds))
        if mebibytes is not None:
            targets.append((f"{mebibytes} MiB", ours.mebibytes <= mebibytes))
        verdict = ", ".join(f"{target} {'met' if met else 'MISSED'}" for target, met in targets)
        self.rows.append((name, f"{ours.seconds:.2f}", f"{ours.mebibytes:.0f}", peer_name, f"{peer.seconds:.2f}",
                          f"{peer.mebibytes:.0f}", f"{ours.seconds / peer.seconds:.2f}", verdict, note))

    def check(self, holds, what):
        """Records a wrong output."""
        if not holds:
            self.failures.append(what)

    def check_same_layout(self, first, second):
        """Has KLayout confirm that two layout files hold the same geometry."""
        command = klayout_command("tests/support/same_layout.py", {"first": first, "second": second})
        self.check(self._run(command, 0).output.endswith("same\n"), f"{second} differs from {first}")

    def _run(self, command, status):
        with tempfile.NamedTemporaryFile("r", errors="replace") as log:
            print(json.dumps([command, log.name]), file=self.launcher.stdin, flush=True)
            seconds, returncode, kibibytes = json.loads(self.launcher.stdout.readline())
            output = log.read()
        self.check(returncode == status, f"{' '.join(command)} exited with {returncode}: {output[-500:]}")
        return Measurement(seconds, kibibytes / 1024, output)


def klayout_command(script, variables):
    definitions = [word for name, value in variables.items() for word in ("-rd", f"{name}={value}")]
    return ["klayout", "-b", "-r", str(ROOT / script), *definitions]


def table(rows):
    rows = [("case", "s", "MiB", "against", "s", "MiB", "ratio", "target", "note"), *rows]
    widths = [max(len(cell) for cell in column) for column in zip(*rows)]
    rows.insert(1, ["-" * width for width in widths])
    return "\n".join("| " + " | ".join(map(str.ljust, row, widths)) + " |" for row in rows)


def main():
    families = sorted(path.stem for path in (HERE / "cases").glob("*.py"))
    parser = argparse.ArgumentParser(prog="bench/run", description=__doc__)
    parser.add_argument("families", nargs="*", metavar="FAMILY", help=f"some of {', '.join(families)}")
    parser.add_argument("--folder", type=Path, default=ROOT / "build" / "bench", help="keeps the workloads")
    parser.add_argument("--repeats", type=int, default=3, help="runs of each program (3)")
    options = parser.parse_args()
    if unknown := set(options.families) - set(families):
        parser.error(f"unknown family {unknown.pop()}")

    options.folder.mkdir(parents=True, exist_ok=True)
    bench = Bench(options.folder.resolve(), options.repeats)
    for family in options.families or families:
        print(f"Measuring {family}", file=sys.stderr)
        runpy.run_path(str(HERE / "cases" / f"{family}.py"))["run"](bench)
    print(table(bench.rows))
    for failure in bench.failures:
        print(f"FAILED: {failure}")
    return 1 if bench.failures else 0


if __name__ == "__main__":
    sys.exit(main())
