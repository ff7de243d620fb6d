/*
 * Assembles an MG3 image from given coefficients and works out the values expected back for a
 * subblock. writeMG3File wraps writeMG3Packets, which calls writePlaneData; that cuts out each
 * requested subblock, finds its coded window and hands both to encodeBand. expectedSubblock uses
 * the same cutting and window helpers, so both sides agree on which samples are covered.
 * Descriptor offsets are shifted at each stage that puts bytes in front of them.
 */
#include "MG3ImageWriter.h"

#include <algorithm>

namespace mg3test {

namespace {

PlaneChoice choiceOf(const MG3ImageContent &content, uint8_t subband, uint32_t subblock, uint16_t band) {
  return content.choice ? content.choice(subband, subblock, band) : PlaneChoice{};
}

ImageHeader effectiveHeader(const MG3ImageContent &content) {
  ImageHeader h = content.header;
  // The flag with value 4 follows planeset.planeValues whatever the caller's header says, so the
  // two cannot disagree.
  h.flags = content.planeset.planeValues ? (h.flags | 4) : (h.flags & ~uint64_t(4));
  return h;
}

// The samples [first, last] of a crop range [c0, c1] that a subband at depth t codes, high in this
// direction or not, of an image `size` samples long at the crop level.
void codedRange(int64_t c0, int64_t c1, int t, bool high, int64_t size, int64_t &first, int64_t &last) {
  // Floor division by 2^s, for negative values too: down(-3, 1) is -2.
  const auto down = [](int64_t v, int s) { return v >= 0 ? v >> s : -((-v + (int64_t(1) << s) - 1) >> s); };
  if (t == 0) {
    first = c0;
    last = c1;
    return;
  }
  first = std::max<int64_t>(down(c0, t) - high, 0);
  // For an uncropped width of 5 at depth 1, c0 is 0 and c1 is 4: the low band ends at min(2, 2) =
  // 2, three samples, and the high band at min(2, 1) = 1, two samples.
  last = c1 == 0 ? 0 : std::min(down(c1 - 1, t) + 1, down(size - (high ? int64_t(1) << (t - 1) : 0) - 1, t));
}

}  // namespace

std::vector<std::vector<std::vector<int32_t>>> zeroCoefficients(const ImageHeader &h) {
  const Geometry g = Geometry::of(h);
  std::vector<std::vector<std::vector<int32_t>>> out(g.subbands.size());
  for (size_t k = 0; k < g.subbands.size(); ++k)
    out[k].assign(h.bands, std::vector<int32_t>(size_t(g.subbands[k].width) * g.subbands[k].height));
  return out;
}

std::vector<int32_t> subblockCoefficients(const MG3ImageContent &content, uint8_t subband, uint32_t subblock,
                                          uint16_t band) {
  const Geometry g = Geometry::of(content.header);
  const SubbandGeometry &s = g.subbands[subband];
  int w, h;
  g.sizeOf(subband, subblock, w, h);
  // Subblocks are numbered row by row: with 4 across and a subblock size of 64, subblock 5 starts
  // at 64, 64.
  const uint32_t x0 = subblock % s.across * g.subblockSize, y0 = subblock / s.across * g.subblockSize;
  const std::vector<int32_t> &all = content.coefficients[subband][band];
  std::vector<int32_t> out(size_t(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) out[size_t(y) * w + x] = all[size_t(y0 + y) * s.width + x0 + x];
  return out;
}

Window codedWindow(const ImageHeader &h, uint8_t subband, uint32_t subblock) {
  const Geometry g = Geometry::of(h);
  const SubbandGeometry &s = g.subbands[subband];
  int w, ht;
  g.sizeOf(subband, subblock, w, ht);
  const int cropLevel = h.crop ? h.crop->level : 0;
  // Depth relative to the crop level. With 3 levels and no crop, subbands 0 to 4 get 3, 5 to 8 get
  // 2 and 9 to 12 get 1; a crop at level 2 takes the last group to -1, so nothing of it is coded.
  const int t = int(h.levels) - (std::max<int>(subband, 1) - 1) / 4 - cropLevel;
  if (t < 0) return Window{};
  const int64_t c0 = h.crop ? h.crop->x0 : 0, c1 = h.crop ? h.crop->x1 : int64_t(h.width) - 1;
  const int64_t r0 = h.crop ? h.crop->y0 : 0, r1 = h.crop ? h.crop->y1 : int64_t(h.height) - 1;
  const int64_t cropWidth = (int64_t(h.width) + (int64_t(1) << cropLevel) - 1) >> cropLevel;
  const int64_t cropHeight = (int64_t(h.height) + (int64_t(1) << cropLevel) - 1) >> cropLevel;
  // Even subbands above 0 are high horizontally; those with remainder 3 or 0 modulo 4 are high
  // vertically. Subband 0 is low in both.
  const bool highX = subband > 0 && subband % 2 == 0, highY = subband > 0 && subband % 4 != 1 && subband % 4 != 2;
  int64_t first, last;
  Window win;
  const int64_t column = subblock % s.across * g.subblockSize, row = subblock / s.across * g.subblockSize;
  codedRange(c0, c1, t, highX, cropWidth, first, last);
  // Moves the range into subblock coordinates and clips it. A subblock wholly outside the range
  // ends up with x1 < x0, which Window::empty() reports.
  win.x0 = int(std::max<int64_t>(first - column, 0));
  win.x1 = int(std::min<int64_t>(last - column, w - 1));
  codedRange(r0, r1, t, highY, cropHeight, first, last);
  win.y0 = int(std::max<int64_t>(first - row, 0));
  win.y1 = int(std::min<int64_t>(last - row, ht - 1));
  return win;
}

std::vector<int32_t> expectedSubblock(const MG3ImageContent &content, uint8_t subband, uint32_t subblock,
                                      uint16_t band) {
  const Geometry g = Geometry::of(content.header);
  int w, h;
  g.sizeOf(subband, subblock, w, h);
  const std::vector<int32_t> c = subblockCoefficients(content, subband, subblock, band);
  const Window win = codedWindow(content.header, subband, subblock);
  const PlaneChoice choice = choiceOf(content, subband, subblock, band);
  // Starts at zero, so samples outside the window keep the expected value 0.
  std::vector<int32_t> out(c.size());
  if (win.empty()) return out;
  uint32_t largest = 0;
  for (int y = win.y0; y <= win.y1; ++y)
    for (int x = win.x0; x <= win.x1; ++x)
      largest = std::max(largest, uint32_t(std::abs(int64_t(c[size_t(y) * w + x]))));
  if (largest == 0) return out;
  const int last = std::max(firstPlaneOf(largest), choice.lastPlane);
  for (int y = win.y0; y <= win.y1; ++y)
    for (int x = win.x0; x <= win.x1; ++x) {
      // The index runs over the whole subblock, not the window, because its parity picks the
      // rounding in decodedValue.
      const uint32_t i = uint32_t(y) * w + x;
      out[i] = decodedValue(c[i], last, i);
    }
  return out;
}

Bytes writePlaneData(const MG3ImageContent &content, std::vector<size_t> *descriptorBytes) {
  const ImageHeader h = effectiveHeader(content);
  const Geometry g = Geometry::of(h);
  return writePlaneData(
      g, content.planeset,
      [&](uint8_t subband, uint32_t subblock, uint16_t band) {
        int w, ht;
        g.sizeOf(subband, subblock, w, ht);
        return encodeBand(subblockCoefficients(content, subband, subblock, band), w, ht, subband,
                          codedWindow(h, subband, subblock), choiceOf(content, subband, subblock, band));
      },
      descriptorBytes);
}

namespace {

// Moves every offset by the bytes written before the ones it was counted in.
void shift(std::vector<size_t> *offsets, size_t from, size_t by) {
  if (!offsets) return;
  for (size_t i = from; i < offsets->size(); ++i) (*offsets)[i] += by;
}

}  // namespace

Bytes writeMG3Packets(const MG3ImageContent &content, std::vector<size_t> *descriptorBytes) {
  const ImageHeader h = effectiveHeader(content);
  FileBuilder packets{Bytes()};
  packets.packet(headerPacket(content.planeset.image), headerPayload(h));
  if (content.classical) packets.packet(metadataPacket(1, content.planeset.image), metadataPayload(*content.classical));
  if (content.record)
    packets.packet(metadataPacket(3, content.planeset.image), metadataPayload(propertiesRecord(*content.record)));
  // The caller's list may already hold entries; only those added from here on may be shifted.
  const size_t first = descriptorBytes ? descriptorBytes->size() : 0;
  packets.packet(
      planesetPacket(content.planeset.image, content.planeset.minor),
      planesetPayload(content.planeset.order, content.planeset.layout, writePlaneData(content, descriptorBytes)));
  // The plane data follow the planeset's 10-byte head.
  shift(descriptorBytes, first, packets.lastPayloadOffset() + 10);
  return packets.bytes();
}

Bytes writeMG3File(const MG3ImageContent &content, std::vector<size_t> *descriptorBytes) {
  FileBuilder file;
  const size_t first = descriptorBytes ? descriptorBytes->size() : 0;
  // Must be measured before the packets are appended: it is the number of bytes ahead of them.
  const size_t header = file.bytes().size();
  file.raw(writeMG3Packets(content, descriptorBytes));
  shift(descriptorBytes, first, header);
  return file.bytes();
}

Bytes writeBlankMG3File(const ImageHeader &header) {
  // One run of absent planes as long as a short descriptor holds, as often as the slots need.
  constexpr uint64_t kLongestRun = (uint64_t(1) << 27) - 1;
  uint64_t slots = Geometry::of(header).subblockCount() * 32 * header.bands;
  Bytes planes;
  // Each step subtracts the length just written, so the runs add up exactly: 300000000 slots give
  // two runs of 134217727 and one of 31564546.
  for (; slots > 0; slots -= std::min(slots, kLongestRun)) {
    const Bytes run = packedInteger(false, false, std::min(slots, kLongestRun), false);
    planes.insert(planes.end(), run.begin(), run.end());
  }
  return FileBuilder()
      .packet(headerPacket(0), headerPayload(header))
      .packet(planesetPacket(0), planesetPayload(5, 0, planes))
      .bytes();
}

}  // namespace mg3test
