#!/usr/bin/env bash
# What a mosaic costs to describe and read as its image count grows: the files of bench/mosaic_image
# (make-samples' grey MG3 sample repeated as images 1 to N, equal 64 x 48 tiles at one place, for each N
# of COUNTS; and MIB mebibytes of 32 x 12 MG2Image tiles). Each line gives `velim info`, a whole
# `velim read --frame 0` and a one-pixel region of it (whole process: seconds and peak resident KB, from
# /usr/bin/time), and whether the pixels of the whole read and of the region equal those of the file of
# one tile.
# Usage: bench/mosaic_reads.sh [release build folder, default build]   (COUNTS="1001 4001" MIB=16)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
for tool in "$build/bin/velim" "$build/bench/mosaic_image"; do
  [ -x "$tool" ] || { echo "no $tool: build the Release folder with VELIM_BUILD_BENCH=ON first" >&2; exit 1; }
done
[ -x /usr/bin/time ] || { echo "no /usr/bin/time (apt-get install time)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

WORK=$work VELIM=$build/bin/velim MAKE=$build/bench/mosaic_image COUNTS=${COUNTS:-1001 4001} MIB=${MIB:-16} \
  python3 - <<'PY'
import os, subprocess
work, velim, make = os.environ["WORK"], os.environ["VELIM"], os.environ["MAKE"]

def run(*args):
    out = subprocess.run(["/usr/bin/time", "-f", "%e %M", velim, *args], capture_output=True)
    if out.returncode != 0:
        raise SystemExit(f"velim {' '.join(args)}: {out.stderr.decode()}")
    seconds, kb = out.stderr.rstrip(b"\n").split(b"\n")[-1].split()
    return float(seconds), int(kb), out.stdout

def pixels(path, *region):
    return run("read", path, "--frame", "0", "--out", "-", *region)[2]

def measure(name, path, tile):
    t_info, m_info, _ = run("info", path)
    t_read, m_read, whole = run("read", path, "--frame", "0", "--out", "-")
    t_one, m_one, one = run("read", path, "--frame", "0", "--out", "-", "--region", "0,0,0,0")
    same = whole == pixels(tile) and one == pixels(tile, "--region", "0,0,0,0")
    size = os.path.getsize(path)
    print(f"{name:24} {size:>10} {t_info:6.2f} {m_info:8} {t_read:6.2f} {m_read:8} {t_one:6.2f} {m_one:8}  "
          + ("same" if same else "DIFFERENT"))

print(f"{'file':24} {'bytes':>10} {'info s':>6} {'info KB':>8} {'read s':>6} {'read KB':>8} {'1 px s':>6}"
      f" {'1 px KB':>8}  pixels vs one tile")
tile = f"{work}/tile.sid"
subprocess.run([make, "mg3", "1", tile], check=True, stdout=subprocess.DEVNULL)
for count in os.environ["COUNTS"].split():
    path = f"{work}/mosaic-{count}.sid"
    subprocess.run([make, "mg3", count, path], check=True, stdout=subprocess.DEVNULL)
    measure(f"{int(count):,} MG3 images", path, tile)
    os.remove(path)
mib = os.environ["MIB"]
tile, path = f"{work}/mg2-tile.sid", f"{work}/mg2-mosaic.sid"
subprocess.run([make, "mg2", "0", tile], check=True, stdout=subprocess.DEVNULL)
subprocess.run([make, "mg2", mib, path], check=True, stdout=subprocess.DEVNULL)
measure(f"{mib} MiB of MG2Image tiles", path, tile)
PY
