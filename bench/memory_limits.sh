#!/usr/bin/env bash
# What velim says when a read runs out of memory: `velim read F --frame 0 --out /dev/null` of three
# 2048 x 2048 images (MG3 grey and RGB from mg3_bench_image, MG2 RGB from mg2_core_image) under every
# address-space limit (`ulimit -v`) from LOW to HIGH KB in steps of STEP KB, with QV_DECODE_THREADS=1
# and with the default thread count. Prints, for each image and thread setting, the runs of limits that
# gave the same answer: "read" for success, else velim's line with the file's path left out. A read that
# runs out of memory must say "out of memory"; any other answer at a limit where the read fails is an
# allocation failure that went unsaid.
# Usage: bench/memory_limits.sh [release build folder, default build]   (LOW=8000 HIGH=80000 STEP=500)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
for tool in "$build/bin/velim" "$build/bench/mg3_bench_image" "$build/bench/mg2_core_image"; do
  [ -x "$tool" ] || { echo "no $tool: build the Release folder with the benchmarks first" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export MG3_BENCH_DIR=$work
images=("MG3 grey|$("$build/bench/mg3_bench_image" grey 2048)" "MG3 RGB|$("$build/bench/mg3_bench_image" rgb 2048)"
        "MG2 RGB|$("$build/bench/mg2_core_image" 2048)")

low=${LOW:-8000} high=${HIGH:-80000} step=${STEP:-500}
for entry in "${images[@]}"; do
  name=${entry%%|*} file=${entry#*|}
  for threads in 1 default; do
    echo "$name 2048 x 2048, threads $threads:"
    previous="" first=$low
    for ((limit = low; limit <= high + step; limit += step)); do
      if ((limit > high)); then
        answer="(end)"
      elif answer=$( (ulimit -v "$limit"
                       if [ "$threads" = 1 ]; then export QV_DECODE_THREADS=1; else unset QV_DECODE_THREADS; fi
                       exec "$build/bin/velim" read "$file" --frame 0 --out /dev/null) 2>&1 >/dev/null); then
        answer="read"
      else
        answer=${answer//$file/F}
        answer=${answer:-"(nothing said)"}
      fi
      if [ "$answer" != "$previous" ]; then
        [ -n "$previous" ] && printf '  %6d-%6d KB  %s\n' "$first" "$((limit - step))" "$previous"
        previous=$answer first=$limit
      fi
    done
  done
done
