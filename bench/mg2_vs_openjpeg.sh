#!/usr/bin/env bash
# Times the MG2 decoder (bench_mg2_decode) and OpenJPEG's opj_decompress -threads 1 on the same 4096 x 4096
# RGB pixels. OpenJPEG codes them as irreversible (9/7) JPEG 2000 at the compressed size of the MG2 file; both
# decode the whole image at full size and at level 2 (opj_decompress -r 2). Prints both rates and their ratio.
# Usage: bench/mg2_vs_openjpeg.sh [release build folder, default ./build]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
"$top/scripts/install-deps" bench
[ -x "$build/bench/bench_mg2_decode" ] || { echo "build bench_mg2_decode first (Release): $build/bench" >&2; exit 1; }
work=$(mktemp -d /dev/shm/mg2bench.XXXXXX 2>/dev/null || mktemp -d)
trap 'rm -rf "$work"' EXIT

MG2_BENCH_DIR=$work "$build/bench/bench_mg2_decode" --benchmark_format=json --benchmark_repetitions=5 \
  --benchmark_report_aggregates_only=true >"$work/mg2.json" 2>"$work/mg2.err"
sid=$(stat -c %s "$work/bench.sid")
ratio=$(python3 -c "print($((4096 * 4096 * 3)) / $sid)")
opj_compress -i "$work/bench.ppm" -o "$work/bench.j2k" -I -r "$ratio" >/dev/null

WORK=$work python3 - <<'PY'
import json, os, resource, subprocess, time
work = os.environ["WORK"]
mg2 = {}
for b in json.load(open(f"{work}/mg2.json"))["benchmarks"]:
    if b.get("aggregate_name") == "median":
        mg2[int(b["run_name"].split("/")[1])] = b
sid, j2k = os.path.getsize(f"{work}/bench.sid"), os.path.getsize(f"{work}/bench.j2k")
print(f"pixels: 4096 x 4096 RGB; MG2 file {sid} bytes ({sid * 8 / 4096**2:.3f} bpp), "
      f"JPEG 2000 file {j2k} bytes ({j2k * 8 / 4096**2:.3f} bpp)")
print(f"{'level':>5} {'MG2 MPix/s':>11} {'OpenJPEG MPix/s':>16} {'MG2/OpenJPEG':>13} {'MG2 decode heap MiB':>20} {'opj max RSS MiB':>16}")
for level in (0, 2):
    side = 4096 >> level
    best = None
    for _ in range(5):
        args = ["opj_decompress", "-threads", "1", "-i", f"{work}/bench.j2k", "-o", f"{work}/out.ppm"]
        if level:
            args += ["-r", str(level)]
        start = time.perf_counter()
        subprocess.run(args, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        elapsed = time.perf_counter() - start
        best = elapsed if best is None else min(best, elapsed)
    opj = side * side / best / 1e6
    rss = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss / 1024
    m = mg2[level]
    print(f"{level:>5} {m['MPix/s']:>11.1f} {opj:>16.1f} {m['MPix/s'] / opj:>13.2f} {m['decode_heap_MiB']:>20.1f} {rss:>16.0f}")
print("MG2: median of 5 runs of open + decode of the whole scene into a buffer (bench_mg2_decode);"
      " OpenJPEG: best of 5 runs of the opj_decompress process, PPM output on", work)
PY
