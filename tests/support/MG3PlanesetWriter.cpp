/*
 * Lays out the planes of an image as plane data. The geometry gives each subband its size and
 * subblock grid, the storage order turns the grids into one sequence, and the source is asked for
 * all planes in that sequence before any byte is written. The layout then puts descriptors among
 * the data or in a table behind it. Both ways walk the same slots, 32 per band.
 */
#include "MG3PlanesetWriter.h"

#include <algorithm>
#include <stdexcept>

namespace mg3test {

Geometry Geometry::of(const ImageHeader &h) {
  Geometry g;
  g.width = h.width;
  g.height = h.height;
  g.levels = h.levels;
  g.subblockSize = h.subblockSize;
  g.bands = h.bands;
  g.subbands.resize(4 * size_t(h.levels) + 1);
  uint32_t w = h.width, ht = h.height;
  // Each level splits the low band of the next finer one: ceil and floor halves.
  for (int n = h.levels; n >= 1; --n) {
    // A 7 x 5 image at one level gives subbands 1 to 4 the sizes 4 x 3, 3 x 3, 4 x 2 and 3 x 2;
    // subband 0 is then 4 x 3 as well.
    const uint32_t lo = (w + 1) / 2, hi = w / 2, loH = (ht + 1) / 2, hiH = ht / 2;
    g.subbands[4 * n - 3] = {lo, loH};
    g.subbands[4 * n - 2] = {hi, loH};
    g.subbands[4 * n - 1] = {lo, hiH};
    g.subbands[4 * n] = {hi, hiH};
    w = lo;
    ht = loH;
  }
  g.subbands[0] = {w, ht};
  for (SubbandGeometry &s : g.subbands) {
    // Rounds up so that a partial subblock counts: width 130 at size 64 gives 193 / 64 = 3. An
    // empty subband gets 0.
    s.across = (s.width + h.subblockSize - 1) / h.subblockSize;
    s.down = (s.height + h.subblockSize - 1) / h.subblockSize;
  }
  return g;
}

uint64_t Geometry::subblockCount() const {
  uint64_t n = 0;
  for (const SubbandGeometry &s : subbands) n += uint64_t(s.across) * s.down;
  return n;
}

// The subblock must lie in the subband: the divisions need a nonzero across, and the unsigned
// subtractions would wrap past the edge.
void Geometry::sizeOf(uint8_t subband, uint32_t subblock, int &w, int &h) const {
  const SubbandGeometry &s = subbands[subband];
  const uint32_t row = subblock / s.across, column = subblock % s.across;
  w = int(std::min<uint32_t>(subblockSize, s.width - column * subblockSize));
  h = int(std::min<uint32_t>(subblockSize, s.height - row * subblockSize));
}

// Counts the subblocks stored before this one: those of its own level, then the rows of finer and
// coarser levels that are complete by then. For 8 x 8 at one level with S = 2, the five subbands
// are two subblocks across, so row 1 of subband 0 starts at 1 * 10 = 10.
uint64_t pipePosition(const Geometry &g, uint8_t k, uint32_t r, uint32_t c) {
  const int64_t S = g.subblockSize;
  const unsigned L = g.levels;
  const auto a = [&](unsigned j) -> int64_t { return g.subbands[j].across; };
  const auto h = [&](unsigned j) -> int64_t { return g.subbands[j].height; };
  const auto levelOf = [](unsigned j) -> unsigned { return j == 0 ? 1 : (j + 3) / 4; };
  const auto G = [&](unsigned n) {
    int64_t sum = 0;
    for (unsigned j = 0; j < g.subbands.size(); ++j)
      if (levelOf(j) == n) sum += a(j);
    return sum;
  };
  if (L == 0) return uint64_t(r) * a(0) + c;
  if (r >= h(k) / S) {
    // Partial last rows come after every full row, subband by subband.
    int64_t p = 0;
    for (unsigned j = 0; j < g.subbands.size(); ++j) p += a(j) * (h(j) / S);
    for (unsigned j = 0; j < k; ++j)
      if (h(j) % S) p += a(j);
    return uint64_t(p + c);
  }
  const unsigned n = levelOf(k), f = k + 4 - 4 * n;
  int64_t p = int64_t(r) * G(n) + c;
  for (unsigned before = (n == 1 ? 0 : 4 * n - 3); before < k; ++before) p += a(before);
  // The last line this row of subblocks reaches. Subbands with f of 3 or 4 wait one line more
  // while subband k - 2 has further lines.
  int64_t e = (int64_t(r) + 1) * S - 1;
  if (f >= 3 && (int64_t(r) + 1) * S < h(k - 2)) e += 1;
  int64_t l = e;
  // Finer levels: for 16 x 16 at two levels with S = 2, row 0 of subband 0 has e = 1, so l =
  // min(8, 5) = 5 and two rows of 16 subblocks precede it, which makes position 32.
  for (unsigned j = n; j < L; ++j) {
    const int64_t m = h(4 * j + 1);
    l = std::min(m, 2 * l + 3);
    p += G(j + 1) * (l / S);
    // When l ends right on a row boundary, the last two subbands of that level still lack their
    // row, so it is taken back.
    if (l % S == 0 && (l < m || (l == m && h(4 * j + 3) < h(4 * j + 1)))) p -= a(4 * j + 4) + a(4 * j + 3);
  }
  l = e;
  // Coarser levels run the relation backwards: row 2 of subband 5 in that 16 x 16 image has e = 5,
  // then l = 1, and adds 10 - 4 to its own 32, position 38.
  for (unsigned j = n - 1; j >= 1; --j) {
    if (l <= 2) break;
    l = (l - 3) >> 1;
    p += (l + 1) / S * G(j);
    if ((l + 1) % S == 0) p -= a(4 * j - 1) + a(4 * j);
  }
  return uint64_t(p);
}

std::vector<SubblockRef> storageOrder(const Geometry &g, uint8_t orderCode) {
  std::vector<SubblockRef> order;
  for (unsigned k = 0; k < g.subbands.size(); ++k)
    for (uint32_t i = 0; i < g.subbands[k].across * g.subbands[k].down; ++i)
      order.push_back({static_cast<uint8_t>(k), i});
  if (orderCode == 5) return order;
  if (orderCode != 1) throw std::invalid_argument("order code");
  std::vector<uint64_t> position(order.size());
  for (size_t i = 0; i < order.size(); ++i) {
    const SubbandGeometry &s = g.subbands[order[i].subband];
    position[i] = pipePosition(g, order[i].subband, order[i].subblock / s.across, order[i].subblock % s.across);
  }
  std::vector<SubblockRef> sorted(order.size());
  std::vector<bool> filled(order.size());
  for (size_t i = 0; i < order.size(); ++i) {
    // With as many positions as subblocks, each in range and used once, sorted has no gap; a slip
    // in pipePosition stops here.
    if (position[i] >= order.size() || filled[position[i]]) throw std::logic_error("pipe order is not one to one");
    filled[position[i]] = true;
    sorted[position[i]] = order[i];
  }
  return sorted;
}

uint16_t planeValueOf(uint8_t subband, uint32_t subblock, uint16_t band, uint8_t plane) {
  return static_cast<uint16_t>(0x9000 + subband * 311 + subblock * 37 + band * 7 + plane);
}

// Five bits go in the first byte beside the flags, then seven per byte, lowest first. A present
// plane of 300 bytes, not raw, gives 0xAC 0x09: 300 & 31 = 12 with the more bit, then 300 >> 5 =
// 9.
Bytes packedInteger(bool present, bool raw, uint64_t value, bool longForm) {
  if (value >> (longForm ? 54 : 27)) throw std::invalid_argument("packed integer too large");
  Bytes out;
  const bool more = value >> 5;
  out.push_back(static_cast<uint8_t>((present ? 0x80 : 0) | (raw ? 0x40 : 0) | (more ? 0x20 : 0) | (value & 0x1F)));
  value >>= 5;
  for (int groups = 1; value; ++groups) {
    // The short form's fourth byte has no continuation bit and holds eight: 5 + 7 + 7 + 8 = 27
    // bits.
    if (!longForm && groups == 3) {
      out.push_back(static_cast<uint8_t>(value));
      break;
    }
    out.push_back(static_cast<uint8_t>((value >> 7 ? 0x80 : 0) | (value & 0x7F)));
    value >>= 7;
  }
  return out;
}

namespace {

// Descriptors of one planeset, absent planes gathered into runs; the offset in out of each of their bytes
// goes to positions when it is given.
class DescriptorSink {
 public:
  DescriptorSink(Bytes &out, const PlanesetFormat &f, std::vector<size_t> *positions)
      : out_(out), longForm_(f.minor == 1), positions_(positions) {
    maxRun_ = f.maxRun ? f.maxRun : (longForm_ ? (1ull << 54) - 1 : (1ull << 27) - 1);
  }
  void absent(uint64_t count) { pending_ += count; }
  void present(const StoredPlane &p) {
    flush();
    append(packedInteger(true, p.raw, p.data.size(), longForm_));
  }
  // Splits the pending count at maxRun_: 100 with a limit of 32 gives 32, 32, 32 and 4. present()
  // calls this first to keep slot order, and the writer must call it last, or trailing absent
  // planes get no descriptor.
  void flush() {
    while (pending_) {
      const uint64_t run = std::min(pending_, maxRun_);
      append(packedInteger(false, false, run, longForm_));
      pending_ -= run;
    }
  }

 private:
  void append(const Bytes &b) {
    for (size_t i = 0; positions_ && i < b.size(); ++i) positions_->push_back(out_.size() + i);
    out_.insert(out_.end(), b.begin(), b.end());
  }

  Bytes &out_;
  bool longForm_;
  std::vector<size_t> *positions_;
  uint64_t maxRun_;
  uint64_t pending_ = 0;
};

struct Context {
  const Geometry &g;
  const PlanesetFormat &f;
  const std::vector<SubblockRef> &order;
  std::vector<std::vector<StoredBand>> planes;  // per storage position, per band
  std::vector<size_t> *descriptorBytes;
};

void appendPlane(Bytes &out, const Context &c, const SubblockRef &s, uint16_t band, uint8_t plane,
                 const StoredPlane &p) {
  // The plane value is not counted in the descriptor, which holds p.data.size() alone.
  if (c.f.planeValues) ByteSink(out).u16(planeValueOf(s.subband, s.subblock, band, plane));
  out.insert(out.end(), p.data.begin(), p.data.end());
}

// Visits every slot in storage order: (position, band, plane, the plane when stored and taken).
template <typename Visit>
void forEachSlot(const Context &c, const std::function<bool(size_t)> &taken, Visit visit) {
  for (size_t i = 0; i < c.order.size(); ++i)
    for (uint16_t b = 0; b < c.g.bands; ++b)
      for (uint8_t p = 0; p < 32; ++p) {
        const StoredPlane &plane = c.planes[i][b][p];
        // A slot of a position not taken is still visited, as absent, so the descriptors of every
        // raster block span the whole planeset.
        visit(i, b, p, plane.present && taken(i) ? &plane : nullptr);
      }
}

void writeInterleaved(Bytes &out, const Context &c) {
  DescriptorSink sink(out, c.f, c.descriptorBytes);
  forEachSlot(
      c, [](size_t) { return true; },
      [&](size_t i, uint16_t b, uint8_t p, const StoredPlane *plane) {
        if (!plane) return sink.absent(1);
        sink.present(*plane);
        appendPlane(out, c, c.order[i], b, p, *plane);
      });
  sink.flush();
}

// One data-first planeset over the slots of the positions taken, appended to out.
void writeDataFirst(Bytes &out, const Context &c, const std::function<bool(size_t)> &taken) {
  const unsigned offsetBytes = c.f.minor ? 8 : 4;
  Bytes data, table;
  std::vector<size_t> tableBytes;
  DescriptorSink sink(table, c.f, c.descriptorBytes ? &tableBytes : nullptr);
  forEachSlot(c, taken, [&](size_t i, uint16_t b, uint8_t p, const StoredPlane *plane) {
    if (!plane) return sink.absent(1);
    sink.present(*plane);
    appendPlane(data, c, c.order[i], b, p, *plane);
  });
  sink.flush();
  // Counted from 10 bytes before the block; the short offset also counts the packet header as written.
  uint64_t offset = 10 + offsetBytes + data.size();
  // Length 0 does here, since the header's size depends on the width of its length field and not
  // on the value.
  if (!c.f.minor) offset += packetHeader(planesetPacket(c.f.image, 0), 0).size();
  ByteSink(out).be(offset, int(offsetBytes));
  out.insert(out.end(), data.begin(), data.end());
  for (size_t at : tableBytes) c.descriptorBytes->push_back(out.size() + at);
  out.insert(out.end(), table.begin(), table.end());
}

}  // namespace

Bytes writePlaneData(const Geometry &g, const PlanesetFormat &f, const PlanesSource &source,
                     std::vector<size_t> *descriptorBytes) {
  const std::vector<SubblockRef> order = storageOrder(g, f.order);
  Context c{g, f, order, {}, descriptorBytes};
  c.planes.resize(order.size());
  for (size_t i = 0; i < order.size(); ++i)
    for (uint16_t b = 0; b < g.bands; ++b) c.planes[i].push_back(source(order[i].subband, order[i].subblock, b));
  Bytes out;
  switch (f.layout) {
    case 0:
      writeInterleaved(out, c);
      break;
    case 2:
      writeDataFirst(out, c, [](size_t) { return true; });
      break;
    case 3: {
      ByteSink(out).u64(f.blocks);
      const size_t n = order.size();
      // Contiguous shares: five subblocks over two blocks give i * 2 / 5 = 0, 0, 0, 1, 1.
      for (unsigned k = 0; k < f.blocks; ++k)
        writeDataFirst(out, c, [&](size_t i) { return i * f.blocks / std::max<size_t>(n, 1) == k; });
      break;
    }
    default:
      throw std::invalid_argument("layout");
  }
  return out;
}

}  // namespace mg3test
