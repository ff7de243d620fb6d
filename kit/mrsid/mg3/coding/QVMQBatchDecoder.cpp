#include "mg3/coding/QVMQBatchDecoder.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace Quovane {

bool QVMQBatchDecoder::countDecisions(const uint16_t *entries, size_t count, size_t &decisions) {
  decisions = 0;
  for (size_t i = 0; i < count; ++i) {
    if (entries[i] != kRun) {
      if (entries[i] >= QVMQDecoder::kContextCount) return false;
      ++decisions;
      continue;
    }
    if (count - i < 3 || entries[i + 2] >= QVMQDecoder::kContextCount) return false;
    decisions += entries[i + 1];
    i += 2;
  }
  return true;
}

// While C's compared bits and A's bits above 0x8000 both hold k x Qe, the next k decisions are MPS
// decisions that leave A at 0x8000 or more: no renormalisation and no change of state, so they are
// taken by one subtraction. The registers keep A 16 places up.
uint8_t *QVMQBatchDecoder::decodeRun(QVMQRegisters &r, uint32_t &context, size_t length, uint8_t *out) {
  while (length > 0) {
    const uint32_t qe = context >> 16;
    const uint64_t room = std::min<uint64_t>(r.c >> 48, (r.a >> 16) & 0x7FFF) / qe;
    if (room == 0) {
      *out++ = static_cast<uint8_t>(QVMQDecoder::decodeStep(r, context));
      --length;
      continue;
    }
    const size_t taken = static_cast<size_t>(std::min<uint64_t>(room, length));
    r.a -= static_cast<uint32_t>(taken * qe) << 16;
    r.c -= uint64_t(taken * qe) << 48;
    std::memset(out, static_cast<int>(context & 1u), taken);
    out += taken;
    length -= taken;
  }
  return out;
}

QVStatusCode QVMQBatchDecoder::decode(QVMQDecoder &decoder, const uint16_t *entries, size_t count) {
  decided_ = 0;
  size_t wanted;
  if (!countDecisions(entries, count, wanted)) return QV_STATUS_MG3_BAD_REQUEST;
  if (wanted > capacity_) {
    decisions_.reset(new (std::nothrow) uint8_t[wanted]);
    capacity_ = decisions_ ? wanted : 0;
    if (!decisions_) return QV_STATUS_MG3_OUT_OF_MEMORY;
  }
  QVMQRegisters r = decoder.registers();
  uint32_t *contexts = decoder.contexts();
  uint8_t *out = decisions_.get();
  for (size_t i = 0; i < count; ++i) {
    if (entries[i] != kRun) {
      *out++ = static_cast<uint8_t>(QVMQDecoder::decodeStep(r, contexts[entries[i]]));
      continue;
    }
    out = decodeRun(r, contexts[entries[i + 2]], entries[i + 1], out);
    i += 2;
  }
  decoder.setRegisters(r);
  decided_ = wanted;
  return QV_STATUS_SUCCESS;
}

void QVMQBatchDecoder::release() {
  decisions_.reset();
  capacity_ = decided_ = 0;
}

}  // namespace Quovane
