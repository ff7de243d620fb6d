/*
 * Turns known pixels into quantised subband coefficients and serialises coefficients into one
 * growing byte buffer. writeMG2Image runs both stages: encodeImage converts colours, transforms
 * and quantises, then writeMG2File lays out the header, subband tables and band blocks. Tables
 * precede the data they point to, so their slots are written as 0 and filled in once the data's
 * position is known. Offsets count from the start of the buffer, so nothing may be inserted ahead
 * of data already written.
 */
#include "MG2TestWriter.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "ClassicalBlockWriter.h"
#include "MG2Bytes.h"
#include "MG2ForwardTransform.h"
#include "MG2SymbolCoder.h"

namespace MG2Test {

namespace {

struct Rect {
  uint32_t left, top, right, bottom;
  uint32_t width() const { return right - left + 1; }
  uint32_t height() const { return bottom - top + 1; }
};

// Tiles the area row by row with inclusive rectangles, clipping the last column and row: width 20
// with cells of 16 gives columns 0 to 15 and 16 to 19. Cell sizes must be at least 1, or the loops
// would not advance.
std::vector<Rect> grid(uint32_t width, uint32_t height, uint32_t cellWidth, uint32_t cellHeight) {
  std::vector<Rect> cells;
  for (uint32_t top = 0; top < height; top += cellHeight) {
    for (uint32_t left = 0; left < width; left += cellWidth) {
      cells.push_back(Rect{left, top, std::min(width, left + cellWidth) - 1, std::min(height, top + cellHeight) - 1});
    }
  }
  return cells;
}

std::vector<int32_t> cut(const MG2SubbandData &subband, uint32_t band, const Rect &r) {
  std::vector<int32_t> out;
  out.reserve(size_t(r.width()) * r.height());
  for (uint32_t y = r.top; y <= r.bottom; ++y) {
    const int32_t *row = subband.bands[band].data() + size_t(y) * subband.width;
    out.insert(out.end(), row + r.left, row + r.right + 1);
  }
  return out;
}

// One band block with its code blocks, whose byte offsets go to codeBlockBytes when it is given.
void writeBandBlock(Bytes &out, const MG2SubbandData &subband, uint32_t band, const Rect &block,
                    const MG2Layout &layout, std::vector<size_t> *codeBlockBytes) {
  // Two passes are needed: one Huffman code serves all code blocks and is stored ahead of them, so
  // their symbols must be counted before the first is written.
  std::vector<Rect> codeBlocks = grid(block.width(), block.height(), layout.codeBlockWidth, layout.codeBlockHeight);
  std::vector<std::vector<MG2Symbol>> symbols;
  std::vector<uint64_t> frequencies(256, 0);
  for (Rect &cb : codeBlocks) {
    // The grid starts at 0, 0 within the block, while cut() needs subband coordinates. With
    // block.left 64, columns 16 to 31 become 80 to 95.
    cb = Rect{cb.left + block.left, cb.top + block.top, cb.right + block.left, cb.bottom + block.top};
    symbols.push_back(codeBlockSymbols(cut(subband, band, cb)));
    countSymbols(symbols.back(), frequencies);
  }
  const MG2HuffmanCode code = buildHuffmanCode(frequencies);
  out.u8({0xFF, 0xAA});
  for (uint8_t count : code.counts) out.u8({count});
  out.bytes(code.symbols);
  uint32_t factorBits = 0;
  // Copies the float's bit pattern; converting to an integer would drop the fraction.
  std::memcpy(&factorBits, &subband.quantFactors[band], 4);
  out.u32({factorBits, layout.codeBlockWidth, layout.codeBlockHeight});
  const size_t offsets = out.size();
  for (size_t i = 0; i < codeBlocks.size(); ++i) out.u32({0});
  for (size_t i = 0; i < codeBlocks.size(); ++i) {
    const size_t start = out.size();
    // start is taken before the marker, so the stored offset points at FF A3, not at the first
    // symbol.
    out.setUint32(offsets + 4 * i, uint32_t(start));
    out.u8({0xFF, 0xA3}).bytes(writeSymbols(symbols[i], code));
    for (size_t at = start; codeBlockBytes && at < out.size(); ++at) codeBlockBytes->push_back(at);
  }
}

}  // namespace

std::vector<uint8_t> writeMG2File(const MG2FileContents &contents, std::vector<size_t> *codeBlockBytes) {
  const MG2Layout &layout = contents.layout;
  const uint32_t subbands = 3 * contents.levels + 1;
  if (contents.subbands.size() != subbands) throw std::invalid_argument("one entry per subband");
  Bytes out;
  const bool cropped = layout.hasCrop;
  out.u8({'m', 's', 'i', 'd', 1, uint8_t(cropped ? 1 : 0), uint8_t(cropped ? 0 : 1)});
  out.u32({contents.bands, contents.levels, contents.width, contents.height});
  const size_t tableOffsets = out.size();
  // A slot stays 0 for a subband that is omitted or has no samples.
  for (uint32_t s = 0; s < subbands; ++s) out.u32({0});
  size_t metadataOffset = 0;
  if (!layout.metadata.empty()) {
    out.u8({0xFF, 0xD0});
    // The header is already in the buffer, so a real position is never 0 and 0 can stand for no
    // metadata.
    metadataOffset = out.size();
    out.u32({0});
  }
  if (cropped) {
    out.u8({0xFF, 0xD2});
    for (uint32_t v : layout.crop) out.u32({v});
  }
  out.u8({0xFF, 0xD3});
  for (uint32_t s = 0; s < subbands; ++s) {
    const MG2SubbandData &subband = contents.subbands[s];
    if (subband.omitted || subband.width == 0 || subband.height == 0) continue;
    out.setUint32(tableOffsets + 4 * s, uint32_t(out.size()));
    const uint32_t bw = layout.blockWidth ? layout.blockWidth : subband.width;
    const uint32_t bh = layout.blockHeight ? layout.blockHeight : subband.height;
    const std::vector<Rect> blocks = grid(subband.width, subband.height, bw, bh);
    out.u8({0xFF, 0xAC, subband.ditherColumn, subband.ditherRow}).u32({uint32_t(blocks.size())});
    const size_t entries = out.size();
    for (const Rect &b : blocks) {
      for (uint32_t k = 0; k < contents.bands; ++k) out.u32({0});
      out.u32({b.left, b.top, b.right, b.bottom});
    }
    for (size_t j = 0; j < blocks.size(); ++j) {
      for (uint32_t k = 0; k < contents.bands; ++k) {
        // An entry is one offset per band followed by four corner words. With 3 bands, block 1 and
        // band 2 use the slot (1 x 7 + 2) x 4 = 36 bytes past entries.
        out.setUint32(entries + (j * (contents.bands + 4) + k) * 4, uint32_t(out.size()));
        writeBandBlock(out, subband, k, blocks[j], layout, codeBlockBytes);
      }
    }
  }
  if (metadataOffset != 0) {
    out.setUint32(metadataOffset, uint32_t(out.size()));
    out.u8({0xFF, 0xD1}).bytes(layout.metadata);
  } else {
    out.u8({0xFF, 0xD9});
  }
  return out.data;
}

MG2FileContents encodeImage(const MG2SourceImage &image, const MG2EncodeOptions &options) {
  const uint32_t bands = uint32_t(image.planes.size());
  const size_t pixels = size_t(image.width) * image.height;
  std::vector<MG2Plane> components(bands, MG2Plane{image.width, image.height, std::vector<double>(pixels)});
  for (size_t i = 0; i < pixels; ++i) {
    // These arrays limit an image to four bands; each plane needs width x height values.
    double in[4] = {}, out[4] = {};
    for (uint32_t b = 0; b < bands; ++b) in[b] = image.planes[b][i];
    if (bands == 3) {
      rgbToYiq(in, out);
    } else if (bands == 4) {
      cmykToComponents(in, image.max, out);
    } else {
      std::copy(in, in + bands, out);
    }
    for (uint32_t b = 0; b < bands; ++b) components[b].values[i] = out[b];
  }
  MG2FileContents contents;
  contents.bands = bands;
  contents.levels = options.levels;
  contents.width = image.width;
  contents.height = image.height;
  contents.layout = options.layout;
  contents.subbands.resize(3 * options.levels + 1);
  for (uint32_t b = 0; b < bands; ++b) {
    const std::vector<MG2Plane> subbands = forwardTransform(components[b], options.levels);
    for (uint32_t s = 0; s < subbands.size(); ++s) {
      // Subband 0 shares the coarsest level with subbands 1 to 3. With 2 levels, subbands 0 to 3
      // get level 2 and 4 to 6 level 1, so a q0 of 0.05 gives factors 0.2 and 0.1.
      const uint32_t level = s == 0 ? options.levels : options.levels - (s - 1) / 3;
      const float factor = options.q0 * float(1u << level);
      const float step = subbandStep(factor, s, options.levels);
      MG2SubbandData &data = contents.subbands[s];
      data.width = subbands[s].width;
      data.height = subbands[s].height;
      data.ditherColumn = options.ditherColumn;
      data.ditherRow = options.ditherRow;
      // Bands are the outer loop, so this factor and the coefficients pushed below both land at
      // index b.
      data.quantFactors.push_back(factor);
      std::vector<int32_t> q(subbands[s].values.size());
      for (uint32_t y = 0; y < data.height; ++y) {
        for (uint32_t x = 0; x < data.width; ++x) {
          double v = subbands[s].values[size_t(y) * data.width + x];
          if (b == 0 && options.ditherTable != nullptr) {
            // The table value is scaled by the step and added before quantising. The mask wraps
            // positions at 128: ditherRow 120 and y 10 read table row 2.
            v += double(step) *
                 options.ditherTable[((options.ditherRow + y) & 127) * 128 + ((options.ditherColumn + x) & 127)];
          }
          q[size_t(y) * data.width + x] = quantise(v, step);
        }
      }
      data.bands.push_back(std::move(q));
    }
  }
  return contents;
}

std::vector<uint8_t> writeMG2Image(const MG2SourceImage &image, const MG2EncodeOptions &options,
                                   std::vector<size_t> *codeBlockBytes) {
  return writeMG2File(encodeImage(image, options), codeBlockBytes);
}

std::vector<uint8_t> mg2Metadata(bool noDither, uint32_t dataType) {
  metadatatest::ClassicalBlockWriter writer;
  if (noDither) writer.numeric<uint8_t>("IMAGE::NO_DITHER", metadatatest::ClassicalBlockWriter::UINT8, {0}, {});
  if (dataType != 0) {
    writer.numeric<uint32_t>("IMAGE::DATA_TYPE", metadatatest::ClassicalBlockWriter::UINT32, {dataType}, {});
  }
  // The record is ended even when neither tag was added.
  writer.endRecord();
  return writer.data();
}

}  // namespace MG2Test
