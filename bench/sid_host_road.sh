#!/usr/bin/env bash
# The host road of sidcodec beside the kit's own decode of the same 4096 x 4096 lossless RGB MG3 file,
# whole and sub-sampled to 1024 x 1024, in one run on this machine:
# - bench_sid_host's in-process figures (host rows through sidcodec.so against the kit's MrSID reader
#   decoding the same scene), with the adapter's cost as the ratio of the two times;
# - `velim read` itself, best of three wall times and its peak resident memory.
# Usage: bench/sid_host_road.sh [release build folder, default build]
set -euo pipefail
build=${1:-build}
export MG3_BENCH_DIR=${MG3_BENCH_DIR:-/tmp/mg3_bench}
bench="$build/bench/bench_sid_host" velim="$build/bin/velim"
[ -x "$bench" ] && [ -x "$velim" ] || { echo "no $bench or $velim: build with -DCMAKE_BUILD_TYPE=Release first" >&2; exit 1; }

# Five interleaved repetitions of each, compared by their fastest, so that other load on the machine
# disturbs the comparison least. The first run also writes the image into MG3_BENCH_DIR.
json=$("$bench" --benchmark_format=json --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true \
  --benchmark_report_aggregates_only=true 2>/dev/null)
field() {  # field $2 of the fastest repetition of benchmark $1 in the JSON report
  echo "$json" | tr -d '\n' | grep -o "\"name\": \"$1/[^\"]*_min[^}]*" | grep -o "\"$2\": [0-9.e+-]*" | head -1 |
    awk '{print $NF}'
}
printf '%-12s %10s %10s %8s %14s %13s\n' read "host ms" "kit ms" cost "host peak MiB" "kit peak MiB"
for pair in "whole BM_Host_RGB_Full BM_Kit_RGB_Full" "1024x1024 BM_Host_RGB_SubSampled1024 BM_Kit_RGB_Quarter"; do
  set -- $pair
  awk -v read="$1" -v h="$(field "$2" real_time)" -v k="$(field "$3" real_time)" \
      -v hp="$(field "$2" "peak MiB")" -v kp="$(field "$3" "peak MiB")" 'BEGIN {
    printf "%-12s %10.1f %10.1f %7.1f%% %14.1f %13.1f\n", read, h, k, (h / k - 1) * 100, hp, kp }'
done
echo "(peak: bytes allocated through new during one iteration; the raster buffers' calloc'ed planes come on top)"

sid="$MG3_BENCH_DIR/rgb4096.sid"
printf '\n%-32s %10s %14s\n' "velim read" "best s" "max RSS MiB"
for options in "" "--subsample 1024,1024"; do
  best= rss=
  for _ in 1 2 3; do
    start=$(date +%s.%N)
    kib=$(/usr/bin/time -f %M "$velim" read "$sid" --frame 0 --out /dev/null $options 2>&1 >/dev/null | tail -1)
    end=$(date +%s.%N)
    best=$(awk -v a="$start" -v b="$end" -v best="$best" 'BEGIN { t = b - a; print (best == "" || t < best) ? t : best }')
    rss=$kib
  done
  awk -v o="${options:-whole}" -v t="$best" -v r="$rss" 'BEGIN { printf "%-32s %10.2f %14.1f\n", o, t, r / 1024 }'
done
