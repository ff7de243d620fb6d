#!/usr/bin/env bash
# Times the whole `velim read` process against Grok (`grk_decompress -H 1`) and OpenJPEG
# (`opj_decompress -threads 1`) on the same pixels: 2048 x 2048 grey and 1024 x 1024 RGB, 8-bit, smooth
# gradients with noise (bench/MG3BenchImage.h). The MG3 file is lossless, 3 levels, subblock size 64,
# MQ-coded planes; the peers read the same pixels coded as lossless JPEG 2000 (`opj_compress -n 4 -b 64,64`:
# reversible 5/3 wavelet, 3 levels, 64 x 64 code blocks). Every tool writes PNM, and each one's pixels are
# checked against the source before any timing.
# All three run pinned to the same cores, in rounds of one run each whose order alternates from round to
# round, so that a change in the machine's load falls on all of them alike; the figures are the medians
# over the rounds of each tool's wall time and of the two ratios velim / peer taken within a round, and
# the same ratios of processor time (user + system), which other processes on the same cores disturb
# less.
# Usage: bench/compare_peers.sh [release build folder, default build]
#   BENCH_ROUNDS (default 9); BENCH_CORE (the first core, default 1); BENCH_THREADS (default 1: the
#   cores BENCH_CORE.. each run may use, and the peers' thread counts). velim decodes on as many threads
#   as the cores it may use, unless BENCH_VELIM_THREADS gives its QV_DECODE_THREADS (1: the serial path).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
rounds=${BENCH_ROUNDS:-9} core=${BENCH_CORE:-1} threads=${BENCH_THREADS:-1}
if [ -n "${BENCH_VELIM_THREADS:-}" ]; then export QV_DECODE_THREADS=$BENCH_VELIM_THREADS; else unset QV_DECODE_THREADS; fi
velim="$build/bin/velim" maker="$build/bench/mg3_bench_image"
[ -x "$velim" ] && [ -x "$maker" ] || { echo "no $velim or $maker: build with -DVELIM_BUILD_BENCH=ON first" >&2; exit 1; }
"$top/scripts/install-deps" bench
export MG3_BENCH_DIR=${MG3_BENCH_DIR:-/tmp/mg3_bench}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cores="$core-$((core + threads - 1))"

# The pixel bytes of a PNM file: what follows its header (magic, optional comments, size, maximum).
pixelsOf() {
  python3 - "$1" <<'PY'
import re, sys
data = open(sys.argv[1], "rb").read()
m = re.match(rb"P[56]\s+(?:#[^\n]*\n\s*)*\d+\s+(?:#[^\n]*\n\s*)*\d+\s+(?:#[^\n]*\n\s*)*\d+\s", data)
sys.stdout.buffer.write(data[m.end():])
PY
}

# Wall and processor seconds of one run of the command, pinned (the processor time to 10 ms).
timed() {
  local start end
  start=$(date +%s%N)
  /usr/bin/time -f '%U %S' -o "$work/time" taskset -c "$cores" "$@" >/dev/null 2>&1
  end=$(date +%s%N)
  awk -v wall=$((end - start)) '{ print wall / 1e9, $1 + $2 }' "$work/time"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { print a / b }'; }

median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

printf '%-12s %9s %9s %9s %10s %10s %14s %14s\n' image "velim ms" "grk ms" "opj ms" velim/grk velim/opj \
  "cpu velim/grk" "cpu velim/opj"
for image in "grey 2048 pgm" "rgb 1024 ppm"; do
  set -- $image
  kind=$1 side=$2 ext=$3
  sid=$("$maker" "$kind" "$side")
  source=${sid%.sid}.$ext j2k=${sid%.sid}.j2k
  [ -s "$j2k" ] || opj_compress -i "$source" -o "$j2k" -n 4 -b 64,64 >/dev/null
  commands=("$velim read $sid --frame 0 --out $work/velim.$ext"
            "grk_decompress -H $threads -i $j2k -o $work/grk.$ext"
            "opj_decompress -threads $threads -i $j2k -o $work/opj.$ext")
  names=(velim grk opj)
  for i in 0 1 2; do
    name=${names[$i]}
    ${commands[$i]} >/dev/null 2>&1 || { echo "$name failed on the $kind image" >&2; exit 1; }
    cmp -s <(pixelsOf "$source") <(pixelsOf "$work/$name.$ext") || { echo "$name's pixels differ from the source" >&2; exit 1; }
  done
  v=() g=() o=() vg=() vo=() cg=() co=()
  for ((round = 0; round < rounds; ++round)); do
    # Rounds alternate the order: velim grk opj, then opj grk velim.
    if ((round % 2 == 0)); then
      tv=$(timed ${commands[0]}) tg=$(timed ${commands[1]}) to=$(timed ${commands[2]})
    else
      to=$(timed ${commands[2]}) tg=$(timed ${commands[1]}) tv=$(timed ${commands[0]})
    fi
    read -r wv cv <<<"$tv"
    read -r wg cpuGrk <<<"$tg"
    read -r wo cpuOpj <<<"$to"
    v+=("$wv") g+=("$wg") o+=("$wo")
    vg+=("$(ratio "$wv" "$wg")") vo+=("$(ratio "$wv" "$wo")") cg+=("$(ratio "$cv" "$cpuGrk")") co+=("$(ratio "$cv" "$cpuOpj")")
  done
  awk -v n="$kind $side" -v v="$(median "${v[@]}")" -v g="$(median "${g[@]}")" -v o="$(median "${o[@]}")" \
      -v vg="$(median "${vg[@]}")" -v vo="$(median "${vo[@]}")" -v cg="$(median "${cg[@]}")" -v co="$(median "${co[@]}")" \
      'BEGIN { printf "%-12s %9.0f %9.0f %9.0f %10.3f %10.3f %14.3f %14.3f\n", n, v * 1000, g * 1000, o * 1000, vg, vo, cg, co }'
done
echo "(whole processes pinned to cores $cores, medians of $rounds alternating rounds; images in $MG3_BENCH_DIR;" \
  "velim's QV_DECODE_THREADS ${QV_DECODE_THREADS:-unset: one thread a core})"
