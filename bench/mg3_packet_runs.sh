#!/usr/bin/env bash
# What an MG3 file costs to open and read when packets that carry nothing a read needs fill it: 16 MiB of
# one packet spelling (repeated) after the Header packet of make-samples' sid/mg3grey.sid, and the
# sample padded with zeros to 16 MiB, 256 MiB and 20 GB (sparse). Each line gives `velim info` and
# `velim read --frame 0` (whole process: seconds and peak resident KB, from /usr/bin/time) and whether
# the answer (the info JSON, the pixels, or the refusal's words and status) equals that of the file with
# ONE such packet (of the plain sample for padding). Then packets whose keys differ from one packet to
# the next (each of an image index, kind, id or version of its own), against the file with the first.
# Usage: bench/mg3_packet_runs.sh [release build folder, default build]   (MIB=16)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
for tool in "$build/bin/velim" "$build/tests/make-samples"; do
  [ -x "$tool" ] || { echo "no $tool: build the Release folder first" >&2; exit 1; }
done
[ -x /usr/bin/time ] || { echo "no /usr/bin/time (apt-get install time)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/tests/make-samples" "$work" >/dev/null

WORK=$work VELIM=$build/bin/velim MIB=${MIB:-16} python3 - <<'PY'
import os, subprocess
work, velim, mib = os.environ["WORK"], os.environ["VELIM"], int(os.environ["MIB"])
sample = open(f"{work}/sid/mg3grey.sid", "rb").read()
# The Header packet: file header (8), then 01 03, an 8-byte length of 0x28 and 40 payload bytes.
after_header = 8 + 2 + 8 + 0x28
assert sample[8:10] == b"\x01\x03" and int.from_bytes(sample[10:18], "big") == 0x28

def run(path, *args):
    out = subprocess.run(["/usr/bin/time", "-f", "%e %M", velim, args[0], path, *args[1:]], capture_output=True)
    *words, figures = out.stderr.rstrip(b"\n").split(b"\n")
    seconds, kb = figures.split()
    name = path.encode()
    return float(seconds), int(kb), (out.returncode, out.stdout.replace(name, b"F"), b"\n".join(words).replace(name, b"F"))

def measure(name, path, reference):
    t_info, m_info, info = run(path, "info")
    t_read, m_read, read = run(path, "read", "--frame", "0", "--out", "-")
    r_info = run(reference, "info")[2]
    r_read = run(reference, "read", "--frame", "0", "--out", "-")[2]
    same = "same" if (info, read) == (r_info, r_read) else "DIFFERENT"
    status = "refused" if read[0] != 0 else "reads"
    print(f"{name:34} {t_info:6.2f} {m_info:9} {t_read:6.2f} {m_read:9}  {status:7} {same}")

print(f"{'file':34} {'info s':>6} {'info KB':>9} {'read s':>6} {'read KB':>9}  answer vs one packet")
spellings = [("00 00 00 (zero triples)", b"\0\0\0"), ("03 00 00 (empty Index)", b"\x03\0\0"),
             ("06 00 00 (empty Contents)", b"\x06\0\0"), ("09 00 00 (classless type)", b"\x09\0\0"),
             ("02 00 00 (empty Metadata)", b"\x02\0\0"), ("00 03 + 8 zero bytes", b"\0\x03" + bytes(8)),
             ("09 00 01 41 (one classless byte)", b"\x09\0\x01\x41"), ("01 00 00 (empty Header)", b"\x01\0\0"),
             ("04 00 00 (empty Planeset)", b"\x04\0\0")]
for name, spelling in spellings:
    one, many = f"{work}/one.sid", f"{work}/many.sid"
    with open(one, "wb") as f:
        f.write(sample[:after_header] + spelling + sample[after_header:])
    with open(many, "wb") as f:
        f.write(sample[:after_header] + spelling * (mib * 2**20 // len(spelling)) + sample[after_header:])
    measure(name, many, one)

# Packets whose keys differ from one to the next: the bytes of packet i. Identifiers that vary count up
# from 1, so that none is the sample's image (0) or the any value (-1).
def u32(i):
    return (i + 1).to_bytes(4, "big")
distinct = [("02 44 01 C 00 (empty Metadata)", lambda i: b"\x02\x44\x01" + u32(i) + b"\0"),
            ("02 44 01 C 01 41 (Metadata, a byte)", lambda i: b"\x02\x44\x01" + u32(i) + b"\x01\x41"),
            ("02 C4 A C 01 41 (Metadata, a byte)", lambda i: b"\x02\xC4" + u32(i) + u32(i) + b"\x01\x41"),
            ("02 C0 A 01 41 (image 0, kinds)", lambda i: b"\x02\xC0" + u32(i + 3) + b"\x01\x41"),
            ("02 70 01 B 01 41 (image 0, ids)", lambda i: b"\x02\x70\x01" + u32(i) + b"\x01\x41"),
            ("42 40 05 v v 01 41 (image 0, versions)",
             lambda i: b"\x42\x40\x05" + (i % 65535 + 1).to_bytes(2, "big") + b"\x01\x41"),
            ("01 04 C 00 (empty Header)", lambda i: b"\x01\x04" + u32(i) + b"\0"),
            ("01 04 C 01 41 (Header, a byte)", lambda i: b"\x01\x04" + u32(i) + b"\x01\x41"),
            ("01 C0 A 00 (image 0, empty Header)", lambda i: b"\x01\xC0" + u32(i) + b"\0"),
            ("04 04 C 00 (empty Planeset)", lambda i: b"\x04\x04" + u32(i) + b"\0"),
            ("04 04 C 01 41 (Planeset, a byte)", lambda i: b"\x04\x04" + u32(i) + b"\x01\x41"),
            ("04 C0 A 00 (image 0, empty Planeset)", lambda i: b"\x04\xC0" + u32(i) + b"\0"),
            ("07 04 C 00 (empty MG2Image)", lambda i: b"\x07\x04" + u32(i) + b"\0"),
            ("07 08 D 00 (empty MG2Image, D each)", lambda i: b"\x07\x08" + u32(i) + b"\0"),
            ("07 04 C 01 41 (MG2Image, a byte)", lambda i: b"\x07\x04" + u32(i) + b"\x01\x41"),
            ("07 C4 A C 00 (MG2Image, unasked A)", lambda i: b"\x07\xC4" + u32(i) + u32(i) + b"\0"),
            ("02 44 01 C 00 / 03 00 00 (in turn)",
             lambda i: b"\x03\0\0" if i % 2 else b"\x02\x44\x01" + u32(i) + b"\0"),
            ("04 04 C 00 / 02 00 00 (in turn)",
             lambda i: b"\x02\0\0" if i % 2 else b"\x04\x04" + u32(i) + b"\0")]
for name, packet in distinct:
    one, many = f"{work}/one.sid", f"{work}/many.sid"
    with open(one, "wb") as f:
        f.write(sample[:after_header] + packet(0) + sample[after_header:])
    with open(many, "wb") as f:
        f.write(sample[:after_header])
        size, i, parts = 0, 0, []
        while size < mib * 2**20:
            parts.append(packet(i))
            size += len(parts[-1])
            i += 1
        f.write(b"".join(parts) + sample[after_header:])
    measure(name, many, one)
for name, size in [("padded to 16 MiB", 16 * 2**20), ("padded to 256 MiB", 256 * 2**20),
                   ("padded to 20 GB (sparse)", 20 * 10**9)]:
    padded, plain = f"{work}/padded.sid", f"{work}/sid/mg3grey.sid"
    with open(padded, "wb") as f:
        f.write(sample)
        f.truncate(size)
    measure(name, padded, plain)
    os.remove(padded)
PY
