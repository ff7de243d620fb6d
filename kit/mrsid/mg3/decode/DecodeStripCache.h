// The decode base's cache of coefficients: per subband one strip, a subblock row high, over the column
// range last asked for. A row outside the strip decodes the strip that holds it, and the image's colour
// transform then runs on it, so rows leave the cache in the wavelet domain of the bands' own values.
// With a pool of workers, each strip's subblocks are decoded side by side: as a scene begins, the
// first strip it reads of every subband is decoded in the background, and once a strip is taken the
// next one of its subband (when the scene will reach it), each into the slot's second strip while the
// pipe works on the first.
#pragma once

#include <cstdint>
#include <memory>

#include "QVStatus.h"
#include "mg3/container/MG3ImageInfo.h"
#include "mg3/decode/RectDecoder.h"
#include "mg3/decode/Strip.h"
#include "mg3/decode/SubbandReach.h"
#include "mg3/decode/SubblockJob.h"
#include "mg3/transform/MG3ColorTransform.h"

namespace Quovane {

class DecodeStripCache {
 public:
  // The decoder is borrowed and outlives the cache. QV_STATUS_MG3_UNSUPPORTED_FORMAT for a colour
  // transform code that three bands cannot be decoded with; QV_STATUS_MG3_OUT_OF_MEMORY when out of
  // memory.
  static QVStatusCode create(const MG3ImageInfo &info, RectDecoder &decoder, DecodeStripCache *&out);
  // Waits for the strips decoding in the background.
  ~DecodeStripCache();
  DecodeStripCache(const DecodeStripCache &) = delete;
  DecodeStripCache &operator=(const DecodeStripCache &) = delete;

  // Points rows[band] at columns x0..x1 of the row (all inside the subband). A strip whose decoding
  // fails is forgotten.
  QVStatusCode getRows(const int32_t **rows, uint8_t subband, int32_t row, int32_t x0, int32_t x1);
  // How the scene that begins reads each subband (one entry per subband): its first strips are decoded
  // ahead now, and later strips up to its last rows. Without a reach (the start), nothing is.
  void planScene(const MG3SubbandReach *reach);

  // Strips decoded so far (each one subblock row of one subband over one column range).
  uint64_t getStripsDecoded() const { return stripsDecoded_; }

 private:
  struct Slot {
    Strip strips[2];
    // strips[current] answers rows; with ahead set the job decodes the other one.
    int current = 0;
    bool ahead = false;
    int32_t reach = -1;
    SubblockJob job;
  };

  DecodeStripCache(const MG3ImageInfo &info, RectDecoder &decoder, MG3ColorTransform *transform);
  // Makes strips[current] hold rows first..last over x0..x1, decoded.
  QVStatusCode decodeStrip(Slot &slot, uint8_t subband, int32_t x0, int32_t x1, int32_t first, int32_t last);
  // Starts the strip after the current one in the background, when the scene reaches it.
  void decodeAhead(Slot &slot, uint8_t subband);
  // Starts the strip that holds the row over x0..x1 in the background, into the slot's second strip.
  void decodeAhead(Slot &slot, uint8_t subband, int32_t row, int32_t x0, int32_t x1);
  void stopAhead(Slot &slot);
  // The last row of the strip of the subband that begins at row first.
  int32_t stripEnd(uint8_t subband, int32_t first) const;

  const MG3ImageInfo &info_;
  RectDecoder &decoder_;
  std::unique_ptr<MG3ColorTransform> transform_;
  std::unique_ptr<Slot[]> slots_;
  uint64_t stripsDecoded_ = 0;
};

}  // namespace Quovane
