#!/usr/bin/env python3
"""Runs the same benchmarks from two builds (say, the tree before a speed change and
after it) in turns on one core, and prints each row's median beside its reference.

  bench/compare.py OLD_BUILD NEW_BUILD [--rounds 5] [--core 2]

Each round runs every benchmark binary of the old build and then of the new one, one
repetition each, so that a change in the machine's load falls on both alike; the medians
are taken over the rounds. A row's ratio is its time over its reference's time from the
same binary in the same round, so both trees are judged against the same yardstick.

On a busy machine the wall clock counts the time other processes hold the core: --cpu
takes the process's CPU time instead. The allocator's state changes what a row pays for
fresh pages, which on a virtual machine can be most of a row's time: with
  GLIBC_TUNABLES=glibc.malloc.mmap_max=0:glibc.malloc.trim_threshold=17179869184
every iteration after the first reuses the pages of the one before, as a long-running
program's heap does.
"""
import argparse
import json
import os
import statistics
import subprocess
import sys

# binary, filter, and the rows: (label, benchmark, reference)
SUITES = [
    ("formats_bench", "BM_",
     [("write DST", "BM_WriteDst", "BM_FloorDst"),
      ("read DST", "BM_ReadDst", "BM_FloorDst"),
      ("DST to EXP", "BM_DstToExp", "BM_FloorDst"),
      ("PES to DST", "BM_PesToDst", "BM_FloorPes")]),
    ("project_bench", "BM_(LoadText|SimdjsonParse|SaveText|StreamText)/2000",
     [("load 2,000 x 50", "BM_LoadText/2000", "BM_SimdjsonParse/2000"),
      ("save 2,000 x 50", "BM_SaveText/2000", "BM_StreamText/2000")]),
    ("polyops_bench", "BM_(UnionNonzero1000Rings|OffsetHoledOutline|Clip10000ScanLines)",
     [("union 1,000 24-gons", "BM_UnionNonzero1000Rings", "BM_UnionNonzero1000RingsGeos"),
      ("offset -1 mm", "BM_OffsetHoledOutline/grow:0", "BM_OffsetHoledOutlineGeos/grow:0"),
      ("offset +1 mm", "BM_OffsetHoledOutline/grow:1", "BM_OffsetHoledOutlineGeos/grow:1"),
      ("offset -1 mm vs Clipper", "BM_OffsetHoledOutline/grow:0", "BM_OffsetHoledOutlineClipper/grow:0"),
      ("offset +1 mm vs Clipper", "BM_OffsetHoledOutline/grow:1", "BM_OffsetHoledOutlineClipper/grow:1"),
      ("clip 10,000 scan lines", "BM_Clip10000ScanLines", "BM_Clip10000ScanLinesGeos"),
      ("clip, prepared", "BM_Clip10000ScanLinesPrepared", "BM_Clip10000ScanLinesGeos")]),
    ("plan_bench", "BM_Plan",
     [("plan 300,000 stitches, warm", "BM_PlanWarm", "BM_PlanFloor"),
      ("plan, cold routes", "BM_PlanColdRoutes/real_time", "BM_PlanFloor"),
      ("plan, cold blocks and routes", "BM_PlanCold/real_time", "BM_PlanFloor")]),
]


CLOCK = "real_time"


def run(build, binary, pattern, core):
    out = subprocess.run(
        ["taskset", "-c", str(core), os.path.join(build, "bench", binary),
         "--benchmark_filter=" + pattern, "--benchmark_format=json", "--benchmark_min_time=0.5"],
        check=True, capture_output=True, text=True).stdout
    found = {}
    for b in json.loads(out)["benchmarks"]:
        found[b["name"]] = (b[CLOCK], {k: v for k, v in b.items() if k.startswith("peak") or k.endswith("_bytes")})
    return found


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("old")
    ap.add_argument("new")
    ap.add_argument("--rounds", type=int, default=5)
    ap.add_argument("--core", type=int, default=2)
    ap.add_argument("--cpu", action="store_true", help="the process's CPU time instead of the wall clock")
    args = ap.parse_args()
    global CLOCK
    CLOCK = "cpu_time" if args.cpu else "real_time"
    times = {}  # (tree, name) -> [ms per round]
    ratios = {}  # (tree, label) -> [ratio per round]
    counters = {}
    for r in range(args.rounds):
        print(f"round {r + 1} of {args.rounds}, load average {os.getloadavg()[0]:.1f}", file=sys.stderr)
        for binary, pattern, rows in SUITES:
            for tree, build in (("old", args.old), ("new", args.new)):
                found = run(build, binary, pattern, args.core)
                for name, (t, c) in found.items():
                    times.setdefault((tree, name), []).append(t)
                    counters[(tree, name)] = c
                for label, row, ref in rows:
                    ratios.setdefault((tree, label), []).append(found[row][0] / found[ref][0])
    med = statistics.median
    print(f"{'row':26} {'old ms':>9} {'new ms':>9} {'ref ms':>9} {'old/ref':>8} {'new/ref':>8} {'old/new':>8}")
    for binary, pattern, rows in SUITES:
        for label, row, ref in rows:
            old_t, new_t = med(times[("old", row)]), med(times[("new", row)])
            ref_t = med(times[("new", ref)] + times[("old", ref)])
            print(f"{label:26} {old_t:9.2f} {new_t:9.2f} {ref_t:9.2f} {med(ratios[('old', label)]):8.2f} "
                  f"{med(ratios[('new', label)]):8.2f} {old_t / new_t:8.2f}")
    print("\npeak memory over the stitch list plus the file's bytes (peak_ratio; at or below 1 meets the goal)")
    for name in ("BM_WriteDst", "BM_ReadDst", "BM_DstToExp", "BM_PesToDst"):
        o, n = counters.get(("old", name), {}), counters.get(("new", name), {})
        print(f"{name:26} old {o.get('peak_ratio', float('nan')):6.3f}  new {n.get('peak_ratio', float('nan')):6.3f}"
              f"  (new peak {n.get('peak_bytes', 0) / 1e6:.1f} MB, limit {n.get('limit_bytes', 0) / 1e6:.1f} MB)")
    print("\nall medians (ms): name, old, new")
    for name in sorted({n for (_, n) in times}):
        o, n = times.get(("old", name)), times.get(("new", name))
        print(f"  {name:44} {med(o) if o else float('nan'):9.2f} {med(n) if n else float('nan'):9.2f}")


if __name__ == "__main__":
    main()
