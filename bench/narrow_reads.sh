#!/usr/bin/env bash
# Reads whose strips hold little work, on every core against one thread: `velim read` (whole process,
# PNM out) with QV_DECODE_THREADS=THREADS against QV_DECODE_THREADS=1, on the files of make-wide-samples:
# the MG2 grey image two columns wide that claims 16,711,682 rows, regions 2 and 64 columns wide of every
# row of the empty 100,000 x 100,000 MG3 image, and the whole MG2 RGB image that claims 10,000,000
# columns (about a minute a read and 1.4 GB of output: WIDE_PAIRS pairs, 0 leaves it out). Each figure
# is the median of PAIRS alternating pairs (A B A B ...) of the ratio A / B; below 1 the threads are
# faster. The outputs are checked equal.
# Usage: bench/narrow_reads.sh [release build folder, default build]   (PAIRS=7 WIDE_PAIRS=3 THREADS=8)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
for tool in "$build/bin/velim" "$build/tests/make-wide-samples"; do
  [ -x "$tool" ] || { echo "no $tool: build the Release folder first" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/tests/make-wide-samples" "$work" >/dev/null

WORK=$work VELIM=$build/bin/velim PAIRS=${PAIRS:-7} WIDE_PAIRS=${WIDE_PAIRS:-3} THREADS=${THREADS:-8} python3 - <<'PY'
import filecmp, os, statistics, subprocess, time
work, velim = os.environ["WORK"], os.environ["VELIM"]
pairs, wide_pairs, threads = int(os.environ["PAIRS"]), int(os.environ["WIDE_PAIRS"]), os.environ["THREADS"]

def run(args, count, out):
    env = dict(os.environ, QV_DECODE_THREADS=count)
    start = time.perf_counter()
    subprocess.run([velim, "read"] + args + ["--frame", "0", "--out", out], env=env, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.perf_counter() - start

cases = [("MG2 2 x 16,711,682 grey", ["mg2-grey-2-wide-claims-16711682-rows.sid"], pairs),
         ("MG3 1e5 square, 2 columns", ["mg3-grey-1e5-square.sid", "--region", "0,0,99999,1"], pairs),
         ("MG3 1e5 square, 64 columns", ["mg3-grey-1e5-square.sid", "--region", "0,0,99999,63"], pairs),
         ("MG2 RGB claiming 1e7 columns", ["mg2-rgb-claims-1e7.sid"], wide_pairs)]
print(f"{'read':30} {'ratio':>6} {threads + ' thr s':>9} {'1 thr s':>9}")
for title, args, count in cases:
    if count == 0:
        continue
    a_out, b_out = f"{work}/a.pnm", f"{work}/b.pnm"
    args = [f"{work}/{args[0]}"] + args[1:]
    ratios, ta, tb = [], [], []
    for _ in range(count):
        x, y = run(args, threads, a_out), run(args, "1", b_out)
        ta.append(x)
        tb.append(y)
        ratios.append(x / y)
    if not filecmp.cmp(a_out, b_out, shallow=False):
        raise SystemExit(f"{title}: the outputs differ")
    print(f"{title:30} {statistics.median(ratios):6.3f} {statistics.median(ta):9.3f} {statistics.median(tb):9.3f}"
          f"  ({count} pairs)")
print("medians of alternating pairs, whole processes")
PY
