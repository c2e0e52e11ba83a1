#!/usr/bin/python3
"""Times the label check (ravk-fccheck) against matchpathcon over the same
free paths, both as whole processes against the platform's file contexts.

  fccheck_vs_matchpathcon.py RAVK-FCCHECK [OTHER-RAVK-FCCHECK] [--callgrind]

A module's file contexts of 5,000 files is written in three shapes: all in
one folder (the generator bench's product, /opt/bench/bin/tool_N), 50 to a
folder in 100 folders, and each in a folder of its own (where asking a
newcomer once per folder saves nothing). Per shape, 7 pairs are run in
turn, each check once and `matchpathcon -N -m file` once on the same
paths, the first of each pair alternating; printed are the medians of wall
and CPU time and their ratios to matchpathcon's. The run of matchpathcon on 10,000 paths (each path and a
newcomer in its folder) is what a check that asks twice per path costs.
An OTHER-RAVK-FCCHECK (an earlier build) is timed beside the first.
With --callgrind, the instructions of one run each (load-independent).
The load average is printed before and after.
"""
import os
import resource
import statistics
import subprocess
import sys
import tempfile
import time

FILE_CONTEXTS = "/etc/selinux/default/contexts/files/file_contexts"
TYPE = "ravk_bench_exec_t"
PAIRS = 7
COUNT = 5000


def shapes():
    return {
        "one folder": [f"/opt/bench/bin/tool_{i}" for i in range(COUNT)],
        "100 folders": [f"/opt/bench/d{i % 100}/f{i}" for i in range(COUNT)],
        "own folders": [f"/opt/bench/d{i}/f" for i in range(COUNT)],
    }


def newcomer(path):
    return path.rsplit("/", 1)[0] + "/ravk-newcomer-entry"


def write_module(folder, paths):
    fc = os.path.join(folder, "module.fc")
    cil = os.path.join(folder, "module.cil")
    with open(fc, "w") as out:
        for path in paths:
            out.write(f"{path}\t--\tsystem_u:object_r:{TYPE}:s0\n")
    with open(cil, "w") as out:
        out.write(f"(type {TYPE})\n")
    return fc, cil


def cpu():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


def timed(argv):
    """Wall and CPU time of one run."""
    start, start_cpu = time.perf_counter(), cpu()
    done = subprocess.run(argv, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    elapsed = (time.perf_counter() - start, cpu() - start_cpu)
    if done.returncode != 0:
        sys.exit(f"{argv[0]} failed ({done.returncode}): {done.stderr.decode()[:300]}")
    return elapsed


def instructions(argv):
    done = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null"]
                          + argv, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    for line in done.stderr.splitlines():
        if "Collected :" in line:
            return int(line.split(":")[-1])
    sys.exit(f"callgrind gave no count for {argv[0]}: {done.stderr[-300:]}")


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    callgrind = "--callgrind" in sys.argv
    if not args:
        sys.exit(__doc__)
    checks = {f"check{n}": path for n, path in enumerate(args)}
    print(f"load average before: {os.getloadavg()}")
    with tempfile.TemporaryDirectory() as folder:
        for shape, paths in shapes().items():
            fc, cil = write_module(folder, paths)
            runs = {name: [FILE_CONTEXTS, "bench", fc, cil] for name in checks}
            argvs = {name: [checks[name]] + runs[name] for name in checks}
            mpc = ["matchpathcon", "-N", "-m", "file", "-f", FILE_CONTEXTS]
            argvs["matchpathcon"] = mpc + paths
            argvs["matchpathcon x2"] = mpc + [p for path in paths for p in (path, newcomer(path))]
            times = {name: [] for name in argvs}
            for pair in range(PAIRS):
                order = list(argvs) if pair % 2 == 0 else list(reversed(argvs))
                for name in order:
                    times[name].append(timed(argvs[name]))
            medians = {name: [statistics.median(v[i] for v in values) for i in (0, 1)]
                       for name, values in times.items()}
            base = medians["matchpathcon"]
            counts = {name: instructions(argv) for name, argv in argvs.items()} if callgrind else {}
            print(f"{shape}: {len(paths)} paths, {len({newcomer(p) for p in paths})} folders")
            for name, (wall, used) in medians.items():
                line = (f"  {checks.get(name, name)}: median {wall * 1000:.0f} ms, "
                        f"{wall / base[0]:.2f}x matchpathcon; CPU {used * 1000:.0f} ms, "
                        f"{used / base[1]:.2f}x")
                if counts:
                    line += (f"; {counts[name]:,} instructions, "
                             f"{counts[name] / counts['matchpathcon']:.2f}x")
                print(line)
    print(f"load average after: {os.getloadavg()}")


if __name__ == "__main__":
    main()
