// Decodes a list of MQ decisions in one call: each 16-bit entry names the context of one decision, or
// starts a run (kRun, a count, a context) of decisions in one context, where stretches of MPS decisions
// that need no renormalisation are taken at once. One byte per decision, in a buffer the batch keeps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "QVStatus.h"
#include "mg3/coding/QVMQDecoder.h"

namespace Quovane {

class QVMQBatchDecoder {
 public:
  static const uint16_t kRun = 0xFFFF;

  // Decodes the entries on the decoder, whose registers and contexts move on exactly as by single
  // decisions. QV_STATUS_MG3_BAD_REQUEST for an entry that names no context or a run cut short by the
  // end of the list (nothing is decoded then); QV_STATUS_MG3_OUT_OF_MEMORY when the decisions cannot be
  // held.
  QVStatusCode decode(QVMQDecoder &decoder, const uint16_t *entries, size_t count);
  // The decisions of the last decode, valid until the next decode or release.
  const uint8_t *decisions() const { return decisions_.get(); }
  size_t decisionCount() const { return decided_; }
  // Frees the decisions' buffer.
  void release();

 private:
  // The number of decisions the entries ask for; false when they are malformed.
  static bool countDecisions(const uint16_t *entries, size_t count, size_t &decisions);
  static uint8_t *decodeRun(QVMQRegisters &r, uint32_t &context, size_t length, uint8_t *out);

  std::unique_ptr<uint8_t[]> decisions_;
  size_t capacity_ = 0, decided_ = 0;
};

}  // namespace Quovane
