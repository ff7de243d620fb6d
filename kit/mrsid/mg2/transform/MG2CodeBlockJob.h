// The code blocks of one strip's subband tree as units for the worker pool. Adding a code block keeps a
// copy of its bytes, of its band block's code and of the state it continues from, so that no unit
// touches the database or the resumable states; a unit decodes its code block into the leaf with the
// coefficient buffer of the worker that runs it, and turns what the decoder raises into its status. A
// code block given fewer than all its bytes may need more of them from its band, which only the adding
// thread reads: it is decoded there, and its unit only places the coefficients.
// Finishing answers as decoding the code blocks one after another would: in order, the interrupt
// delegate asked before and after each one, each one's status, and its resumable state kept or dropped.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "QVIInterruptDelegate.h"
#include "QVStatus.h"
#include "QVWorkGroup.h"
#include "mg2/coding/MG2BlockStates.h"
#include "mg2/transform/MG2CodeBlock.h"

namespace Quovane {

class MG2CodeBlockJob : public QVWorkGroup {
 public:
  // Buffers for `workers` workers.
  explicit MG2CodeBlockJob(uint32_t workers);
  // The owner waits for a busy job before it lets it go.
  ~MG2CodeBlockJob() override = default;

  // Forgets the code blocks (the buffers stay).
  void clear();
  // Adds a code block with the first size of its bytes and the state it continues from (null: its
  // start).
  void add(const MG2CodeBlock &block, const uint8_t *data, uint32_t size, const MG2BlockState *resume);
  uint32_t getUnits() const { return count_; }
  // What decoding the code block from size bytes takes on one core, in nanoseconds.
  static uint64_t workOf(const MG2CodeBlock &block, uint32_t size);
  // After the job has run, in the order the code blocks were added: raises QV_STATUS_MG2_INTERRUPTED when
  // the delegate (may be null) asks to stop, or a unit's status; a unit that stopped short of its end
  // leaves its state in states, one that ended takes its state out.
  void finish(MG2BlockStates &states, QVIInterruptDelegate *interrupt) const;

 protected:
  void runUnit(uint32_t unit, uint32_t worker) noexcept override;

 private:
  struct Unit {
    MG2CodeBlock block{};
    std::vector<uint8_t> bytes;
    bool resumed = false;
    MG2BlockState resume;
    MG2BlockState state;
    bool unfinished = false;
    QVStatusCode status = QV_STATUS_SUCCESS;
    // Decoded when added, into these.
    bool decoded = false;
    std::vector<int32_t> coefficients;
  };

  std::vector<Unit> units_;
  uint32_t count_ = 0;
  // One copy of each band block's code, and which one each unit decodes with.
  std::vector<MG2HuffmanTree> trees_;
  std::vector<uint32_t> treeOf_;
  std::unique_ptr<std::vector<int32_t>[]> coefficients_;
};

}  // namespace Quovane
