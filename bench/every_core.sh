#!/usr/bin/env bash
# The all-core comparison: `velim read` (whole process, PNM out) against `grk_decompress` on the same
# pixels, on all cores and on one, and against velim's own serial path (QV_DECODE_THREADS=1). Images
# (bench/MG3BenchImage.h): MG3 2048 x 2048 grey and 1024 x 1024 RGB, lossless (JPEG 2000: reversible,
# 3 levels, 64 x 64 code blocks), and MG2 1024 x 1024 RGB at about 1 bit per pixel (JPEG 2000:
# irreversible, the MG2 file's size). Each figure is the median of PAIRS alternating pairs (A B A B ...)
# of the ratio A / B; below 1 A is faster. One core is `taskset -c CORE`.
# Usage: bench/every_core.sh [release build folder, default build]   (PAIRS=5 CORE=1 by default)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
for tool in "$build/bin/velim" "$build/bench/mg3_bench_image" "$build/bench/mg2_core_image"; do
  [ -x "$tool" ] || { echo "no $tool: build the Release folder first" >&2; exit 1; }
done
for tool in grk_decompress opj_compress taskset; do
  command -v "$tool" >/dev/null || { echo "$tool missing: apt-get install grokj2k-tools libopenjp2-tools" >&2; exit 1; }
done
work=$(mktemp -d /dev/shm/everycore.XXXXXX 2>/dev/null || mktemp -d)
trap 'rm -rf "$work"' EXIT
export MG3_BENCH_DIR=$work
"$build/bench/mg3_bench_image" grey 2048 >/dev/null
"$build/bench/mg3_bench_image" rgb 1024 >/dev/null
"$build/bench/mg2_core_image" >/dev/null
opj_compress -i "$work/grey2048.pgm" -o "$work/grey2048.j2k" -n 4 -b 64,64 >/dev/null
opj_compress -i "$work/rgb1024.ppm" -o "$work/rgb1024.j2k" -n 4 -b 64,64 >/dev/null
ratio=$(python3 -c "print(1024 * 1024 * 3 / $(stat -c %s "$work/mg2rgb1024.sid"))")
opj_compress -i "$work/mg2rgb1024.ppm" -o "$work/mg2rgb1024.j2k" -I -r "$ratio" >/dev/null

WORK=$work VELIM=$build/bin/velim PAIRS=${PAIRS:-5} CORE=${CORE:-1} python3 - <<'PY'
import os, statistics, subprocess, time
work, velim, pairs, core = os.environ["WORK"], os.environ["VELIM"], int(os.environ["PAIRS"]), os.environ["CORE"]
cores = len(os.sched_getaffinity(0))

def run(command, threads=None, pinned=False):
    env = dict(os.environ)
    env.pop("QV_DECODE_THREADS", None)
    if threads is not None:
        env["QV_DECODE_THREADS"] = str(threads)
    if pinned:
        command = ["taskset", "-c", core] + command
    start = time.perf_counter()
    subprocess.run(command, env=env, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.perf_counter() - start

def pair(a, b):
    ratios, ta, tb = [], [], []
    for _ in range(pairs):
        x, y = a(), b()
        ta.append(x)
        tb.append(y)
        ratios.append(x / y)
    return statistics.median(ratios), statistics.median(ta), statistics.median(tb)

images = [("MG3 2048 x 2048 grey, lossless", "grey2048", "pgm"), ("MG3 1024 x 1024 RGB, lossless", "rgb1024", "ppm"),
          ("MG2 1024 x 1024 RGB, lossy", "mg2rgb1024", "ppm")]
print(f"{cores} cores; velim with QV_DECODE_THREADS unset decodes on {cores} threads, and on 1 when pinned")
print(f"{'image':32} {'comparison':44} {'ratio':>6} {'A s':>7} {'B s':>7}")
for title, name, ext in images:
    sid, j2k = f"{work}/{name}.sid", f"{work}/{name}.j2k"
    velim_read = ["read", sid, "--frame", "0", "--out", f"{work}/velim.{ext}"]
    grok = lambda h: ["grk_decompress", "-i", j2k, "-o", f"{work}/grok.{ext}", "-H", str(h)]
    rows = [
        (f"all cores: velim / grk_decompress -H {cores}",
         lambda: run([velim] + velim_read), lambda: run(grok(cores))),
        ("all cores: velim / velim serial",
         lambda: run([velim] + velim_read), lambda: run([velim] + velim_read, threads=1)),
        ("one core: velim / velim serial",
         lambda: run([velim] + velim_read, pinned=True), lambda: run([velim] + velim_read, threads=1, pinned=True)),
        (f"one core: velim {cores} threads / velim serial",
         lambda: run([velim] + velim_read, threads=cores, pinned=True),
         lambda: run([velim] + velim_read, threads=1, pinned=True)),
        ("one core: velim / grk_decompress -H 1",
         lambda: run([velim] + velim_read, pinned=True), lambda: run(grok(1), pinned=True)),
    ]
    for label, a, b in rows:
        r, ta, tb = pair(a, b)
        print(f"{title:32} {label:44} {r:6.2f} {ta:7.3f} {tb:7.3f}")
print(f"median of {pairs} alternating pairs, whole processes; one core is taskset -c {core}")
PY
