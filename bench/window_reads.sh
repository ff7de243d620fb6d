#!/usr/bin/env bash
# What a window read of an MG3 image costs as the file grows: `velim info`, a one-pixel read
# (--region 0,0,0,0) and a 512 x 512 read from the middle, whole processes, on grey lossless images of
# 2048, 4096 and 8192 squared (bench/MG3BenchImage.h) in two forms: those of the peer comparisons
# (smooth structure with noise, data-first planesets in pipe order, 3 levels, 64 x 64 subblocks), and
# those of the host tool's samples (their ramp with texture, interleaved planesets subband by subband,
# 6 levels, 16 x 16 subblocks: 19.5 MB at 8192); and two of 2048 x 2048 in 16 x 16 subblocks with 4
# levels, interleaved, of either pixels. For each: the file's size; the time to read its bytes once (one
# pass of 1 MiB reads from the page cache inside this script, and dd doing the same as a whole process);
# the median wall time of RUNS runs of each command; from one traced run of each, the read and seek
# calls on the image file and the system calls of the whole process; and what the one-pixel read costs
# beyond `velim info`, to set beside reading the bytes once as the file grows.
# With BASE (another Release build folder), whole reads of the images of the peer comparisons (grey
# 2048 x 2048, RGB 1024 x 1024) and the one-pixel reads above are also timed against that build in
# PAIRS alternating pairs (A B A B ...): the median ratio this / BASE (below 1 this build is faster),
# the outputs checked equal.
# Usage: bench/window_reads.sh [release build folder, default build]   (RUNS=7 PAIRS=9 BASE= CORE=1)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
for tool in "$build/bin/velim" "$build/bench/mg3_bench_image"; do
  [ -x "$tool" ] || { echo "no $tool: build the Release folder with the benchmarks first" >&2; exit 1; }
done
for tool in strace taskset; do
  command -v "$tool" >/dev/null || { echo "$tool missing" >&2; exit 1; }
done
if [ -n "${BASE:-}" ] && [ ! -x "$BASE/bin/velim" ]; then
  echo "no $BASE/bin/velim" >&2
  exit 1
fi
export MG3_BENCH_DIR=${MG3_BENCH_DIR:-/tmp/mg3_bench}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

BUILD=$build WORK=$work RUNS=${RUNS:-7} PAIRS=${PAIRS:-9} BASE=${BASE:-} CORE=${CORE:-1} python3 - <<'PY'
import filecmp, os, re, statistics, subprocess, time
build, work, base = os.environ["BUILD"], os.environ["WORK"], os.environ["BASE"]
runs, pairs, core = int(os.environ["RUNS"]), int(os.environ["PAIRS"]), os.environ["CORE"]
velim, maker = f"{build}/bin/velim", f"{build}/bench/mg3_bench_image"

def image(kind, side, fmt=()):
    out = subprocess.run([maker, kind, str(side), *map(str, fmt)], check=True, capture_output=True, text=True)
    return os.path.realpath(out.stdout.strip())

def pinned(args):
    return ["taskset", "-c", core] + args

def timed(args):
    start = time.perf_counter()
    subprocess.run(pinned(args), check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.perf_counter() - start

CALL = re.compile(r"^\d+\s+(\w+)\((\d+)<([^>]*)>")

def traced(args, path):
    """Read and seek calls on the file at path, and all system calls, of one run."""
    log = f"{work}/trace"
    subprocess.run(["strace", "-f", "-qq", "-y", "-o", log] + args, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    on_file = total = 0
    with open(log) as lines:
        for line in lines:
            if re.match(r"^\d+\s+\w+\(", line) is None:
                continue
            total += 1
            m = CALL.match(line)
            if m and m.group(3) == path and m.group(1) in ("read", "pread64", "readv", "lseek"):
                on_file += 1
    return on_file, total

def commands(tool, sid, side, out):
    middle = side // 2 - 256
    return {"info": [tool, "info", sid],
            "1 px": [tool, "read", sid, "--frame", "0", "--region", "0,0,0,0", "--out", out],
            "512^2": [tool, "read", sid, "--frame", "0", "--region",
                      f"{middle},{middle},{middle + 511},{middle + 511}", "--out", out]}

samples = (6, 16, 0, 5, "ramp")
forms = [("peer comparison form: noise, data-first, pipe order, 3 levels, 64 x 64", 2048, ()), ("", 4096, ()),
         ("", 8192, ()),
         ("sample form: ramp, interleaved, by subband, 6 levels, 16 x 16", 2048, samples), ("", 4096, samples),
         ("", 8192, samples),
         ("16 x 16 subblocks, 4 levels, interleaved: ramp, noise", 2048, (4, 16, 0, 5, "ramp")),
         ("", 2048, (4, 16, 0, 5))]
def read_once(path):
    start = time.perf_counter()
    with open(path, "rb", buffering=0) as f:
        while f.read(1 << 20):
            pass
    return time.perf_counter() - start

print(f"{'image':>6} {'MB':>6} {'once ms':>7} {'dd s':>6} | {'info s':>7} {'calls':>6} {'all':>6} | {'1 px s':>7} {'calls':>6}"
      f" {'all':>6} | {'512^2 s':>7} {'calls':>6} {'all':>6} | {'1 px - info ms':>14}")
singles = []
for title, side, fmt in forms:
    sid = image("grey", side, fmt)
    if title:
        print(title)
    once = statistics.median(read_once(sid) for _ in range(runs))
    # Reading the bytes once as a whole process, to set beside the commands' whole processes.
    dd = statistics.median(timed(["dd", f"if={sid}", "of=/dev/null", "bs=1M", "status=none"]) for _ in range(runs))
    row = f"{side:>6} {os.path.getsize(sid) / 1e6:6.2f} {once * 1e3:7.1f} {dd:6.3f}"
    seconds = {}
    for name, args in commands(velim, sid, side, f"{work}/a.pgm").items():
        seconds[name] = statistics.median(timed(args) for _ in range(runs))
        on_file, total = traced(args, sid)
        row += f" | {seconds[name]:7.3f} {on_file:6d} {total:6d}"
    print(row + f" | {(seconds['1 px'] - seconds['info']) * 1e3:14.1f}")
    singles.append((f"{side} {'/'.join(map(str, fmt)) or 'default'}", sid, side))
print(f"medians of {runs} runs pinned to core {core}; calls: read and seek calls on the image file in one"
      " traced run; all: every system call of that run")

if base:
    def paired(title, this_args, base_args, a_out, b_out):
        ratios, ta, tb = [], [], []
        for _ in range(pairs):
            x, y = timed(this_args), timed(base_args)
            ta.append(x)
            tb.append(y)
            ratios.append(x / y)
        if not filecmp.cmp(a_out, b_out, shallow=False):
            raise SystemExit(f"{title}: the outputs differ")
        print(f"{title:34} {statistics.median(ratios):6.3f} {statistics.median(ta):8.3f} {statistics.median(tb):8.3f}")
    print(f"\n{'against ' + base:34} {'ratio':>6} {'this s':>8} {'base s':>8}")
    for kind, side, ext in (("grey", 2048, "pgm"), ("rgb", 1024, "ppm")):
        sid = image(kind, side)
        a, b = f"{work}/a.{ext}", f"{work}/b.{ext}"
        paired(f"whole {kind} {side}", [velim, "read", sid, "--frame", "0", "--out", a],
               [f"{base}/bin/velim", "read", sid, "--frame", "0", "--out", b], a, b)
    for title, sid, side in singles:
        a, b = f"{work}/a.pgm", f"{work}/b.pgm"
        paired(f"1 px {title}", commands(velim, sid, side, a)["1 px"],
               commands(f"{base}/bin/velim", sid, side, b)["1 px"], a, b)
    print(f"medians of {pairs} alternating pairs, whole processes pinned to core {core}")
PY
