#!/usr/bin/env bash
# Decodes the same 4096 x 4096 pixels (8-bit RGB and 8-bit grey) with our MG3 decoder and with OpenJPEG,
# single-threaded, on this machine in one run, and prints both megapixel rates and their ratio.
# OpenJPEG codes the pixels as lossless JPEG 2000 (reversible 5/3 wavelet, 3 levels, 64 x 64 code
# blocks, one tile) and is timed as `opj_decompress -threads 1`, best of three.
# Usage: bench/compare_openjpeg.sh [release build folder, default build]
set -euo pipefail
build=${1:-build}
export MG3_BENCH_DIR=${MG3_BENCH_DIR:-/tmp/mg3_bench}
bench="$build/bench/bench_mg3_decode"
[ -x "$bench" ] || { echo "no $bench: build with -DCMAKE_BUILD_TYPE=Release first" >&2; exit 1; }
command -v opj_decompress >/dev/null || { echo "opj_decompress missing: run scripts/install-deps" >&2; exit 1; }

# Our rates; the first run also writes the images and their pixels into MG3_BENCH_DIR.
json=$("$bench" --benchmark_filter='_Full' --benchmark_format=json 2>/dev/null)
rate() {  # the MPix/s counter of benchmark $1 in the JSON report
  echo "$json" | tr -d '\n' | grep -o "\"name\": \"$1[^}]*" | grep -o '"MPix/s": [0-9.e+-]*' | head -1 | awk '{print $2}'
}

printf '%-6s %14s %14s %8s\n' image "MG3 MPix/s" "OpenJPEG MPix/s" ratio
for kind in rgb grey; do
  case $kind in rgb) ext=ppm name=BM_RGB_Full ;; grey) ext=pgm name=BM_Grey_Full ;; esac
  pixels="$MG3_BENCH_DIR/${kind}4096.$ext" j2k="$MG3_BENCH_DIR/${kind}4096.j2k"
  [ -s "$j2k" ] || opj_compress -i "$pixels" -o "$j2k" -n 4 -b 64,64 >/dev/null 2>&1
  best=
  for _ in 1 2 3; do
    start=$(date +%s.%N)
    opj_decompress -i "$j2k" -o "$MG3_BENCH_DIR/${kind}-openjpeg.$ext" -threads 1 >/dev/null 2>&1 ||
      { echo "opj_decompress failed on $j2k" >&2; exit 1; }
    end=$(date +%s.%N)
    best=$(awk -v a="$start" -v b="$end" -v best="$best" 'BEGIN { t = b - a; print (best == "" || t < best) ? t : best }')
  done
  cmp -s <(tail -c 65536 "$pixels") <(tail -c 65536 "$MG3_BENCH_DIR/${kind}-openjpeg.$ext") ||
    echo "warning: OpenJPEG's pixels differ from the source" >&2
  ours=$(rate "$name")
  awk -v kind="$kind" -v ours="$ours" -v t="$best" 'BEGIN {
    theirs = 4096 * 4096 / 1e6 / t
    printf "%-6s %14.2f %14.2f %8.2f\n", kind, ours, theirs, ours / theirs }'
done
