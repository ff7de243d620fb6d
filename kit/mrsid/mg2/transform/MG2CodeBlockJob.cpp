#include "mg2/transform/MG2CodeBlockJob.h"

#include <algorithm>

#include "QVGuarded.h"
#include "QVUtilException.h"
#include "mg2/transform/MG2Interrupt.h"

namespace Quovane {

namespace {

// Thousandths of a nanosecond a code block takes for each coefficient the leaf wants of it and for each
// of its bytes, fitted to the code blocks of whole reads of the wide benchmark image (about 1 bit per
// pixel: the wanted coefficients carry the cost).
constexpr uint64_t kWorkPerCoefficientThousandths = 1500;
constexpr uint64_t kWorkPerByteThousandths = 500;

}  // namespace

MG2CodeBlockJob::MG2CodeBlockJob(uint32_t workers) : coefficients_(new std::vector<int32_t>[workers]) {}

void MG2CodeBlockJob::clear() {
  count_ = 0;
  trees_.clear();
  treeOf_.clear();
}

void MG2CodeBlockJob::add(const MG2CodeBlock &block, const uint8_t *data, uint32_t size, const MG2BlockState *resume) {
  if (count_ == units_.size()) units_.emplace_back();
  Unit &unit = units_[count_];
  unit.block = block;
  unit.resumed = resume != nullptr;
  if (resume) unit.resume = *resume;
  unit.unfinished = false;
  unit.decoded = size < block.byteCount;
  if (unit.decoded) {
    unit.bytes.clear();
    unit.status = qvGuarded(QV_STATUS_OUT_OF_MEMORY, QV_STATUS_MG2_UNEXPECTED_EXCEPTION, [&]() -> QVStatusCode {
      unit.unfinished = mg2DecodeCoefficients(block, data, size, resume, unit.state, unit.coefficients);
      return QV_STATUS_SUCCESS;
    });
  } else {
    unit.bytes.assign(data, data + size);
    unit.status = QV_STATUS_SUCCESS;
  }
  if (block.newCode || trees_.empty()) trees_.push_back(*block.tree);
  treeOf_.push_back(uint32_t(trees_.size() - 1));
  ++count_;
}

uint64_t MG2CodeBlockJob::workOf(const MG2CodeBlock &block, uint32_t size) {
  const uint64_t coefficients =
      uint64_t(std::max<int64_t>(block.wanted.width(), 0) * std::max<int64_t>(block.wanted.height(), 0));
  return (coefficients * kWorkPerCoefficientThousandths + uint64_t(size) * kWorkPerByteThousandths) / 1000;
}

void MG2CodeBlockJob::runUnit(uint32_t index, uint32_t worker) noexcept {
  Unit &unit = units_[index];
  MG2CodeBlock block = unit.block;
  block.tree = &trees_[treeOf_[index]];
  if (unit.decoded) {
    if (unit.status == QV_STATUS_SUCCESS) mg2PlaceCoefficients(block, unit.coefficients);
    return;
  }
  // A worker is an entry of its own: what the decoder raises becomes the unit's status.
  unit.status = qvGuarded(QV_STATUS_OUT_OF_MEMORY, QV_STATUS_MG2_UNEXPECTED_EXCEPTION, [&]() -> QVStatusCode {
    std::vector<int32_t> &coefficients = coefficients_[worker];
    unit.unfinished = mg2DecodeCoefficients(block, unit.bytes.data(), uint32_t(unit.bytes.size()),
                                            unit.resumed ? &unit.resume : nullptr, unit.state, coefficients);
    mg2PlaceCoefficients(block, coefficients);
    return QV_STATUS_SUCCESS;
  });
}

void MG2CodeBlockJob::finish(MG2BlockStates &states, QVIInterruptDelegate *interrupt) const {
  for (uint32_t i = 0; i < count_; ++i) {
    const Unit &unit = units_[i];
    mg2AskInterrupt(interrupt);
    if (unit.status != QV_STATUS_SUCCESS) throw QVUtilException(unit.status);
    if (unit.unfinished)
      states[unit.block.key] = unit.state;
    else
      states.erase(unit.block.key);
    mg2AskInterrupt(interrupt);
  }
}

}  // namespace Quovane
