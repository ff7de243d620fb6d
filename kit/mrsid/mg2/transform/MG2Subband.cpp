/*
 * Builds a tree of coefficient regions for one rectangle, fills its leaves from the file and runs
 * the inverse wavelet transform up to the root. The public constructor derives region, size and
 * gain from parent to child, then numbers the leaves; that number picks the file's subband in
 * visitCodeBlocks, the one walk shared by decodeBlocks, collectTree and treeWork. Leaves need
 * their planes before synthesizeTree, which frees the children as it climbs, so operations that
 * reuse leaf coefficients have to run before it. Rectangles have inclusive edges, in the
 * coordinates of the node's own band.
 */
#include "mg2/transform/MG2Subband.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "QVIInterruptDelegate.h"
#include "QVUtilException.h"
#include "mg2/coding/MG2HuffmanTree.h"
#include "mg2/format/MG2BlockIterator.h"
#include "mg2/format/MG2DBInfo.h"
#include "mg2/transform/MG2ChildRegion.h"
#include "mg2/transform/MG2CodeBlockJob.h"
#include "mg2/transform/MG2Interrupt.h"
#include "mg2/transform/MG2Synthesis97.h"
#include "mg2/transform/MG2SynthesisChecks.h"

namespace Quovane {

namespace {

// The gains belong together: kChildGainLow squared is about 1.32159, the root factor, and
// kChildGainLow times kChildGainHigh is about 1. A low-low child therefore gets nearly the gain of
// a root built one level deeper. Change one and the others must follow.
constexpr float kRootGainFactor = 1.3215904f;
constexpr double kChildGainLow = 1.1496044397354126;
constexpr double kChildGainHigh = 0.8698644206960049;
constexpr double kStepBase = 1.5133281569763917;

[[noreturn]] void raise(QVStatusCode status) { throw QVUtilException(status); }

void check(QVStatusCode status) {
  if (status != QV_STATUS_SUCCESS) raise(status);
}

// Multiplies the factor in once per level and takes the reciprocal for a negative level: level 2
// gives about 1.7466, level 0 gives 1, level -1 gives about 0.7567.
float rootGain(int32_t level) {
  float power = 1.0f;
  for (int32_t i = 0; i < (level < 0 ? -level : level); ++i) power *= kRootGainFactor;
  return level < 0 ? 1.0f / power : power;
}

// base^exponent by repeated squaring, in double precision.
double powerOf(double base, uint32_t exponent) {
  // Each set bit of the exponent multiplies in the current square: exponent 5 (binary 101) takes
  // base and base^4. Exponent 0 skips the loop and gives 1.
  double result = 1.0;
  for (; exponent != 0; exponent >>= 1, base *= base) {
    if (exponent & 1) result *= base;
  }
  return result;
}

// Computes factor / (kStepBase^level x gain), so level 0 gives factor / gain. The level is widened
// to 64 bits before negation because the lowest int32_t has no positive counterpart. The mix of
// double and float steps affects the rounding of every coefficient scaled by the result.
float quantisationStep(float factor, int32_t level, float gain) {
  double power = powerOf(kStepBase, uint32_t(level < 0 ? -int64_t(level) : level));
  if (level < 0) power = 1.0 / power;
  return factor * ((1.0f / float(power)) / gain);
}

// Disjoint inputs give crossed edges rather than a special value: columns 0..9 and 10..19 yield
// left 10, right 9. Callers test isEmpty before using the result, unless they know that the two
// meet.
MG2Rect overlapOf(const MG2Rect &a, const MG2Rect &b) {
  return MG2Rect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                 std::min(a.bottom, b.bottom)};
}

// Compares this one node only; the tree operations call it again at each node as they descend,
// which is what compares whole trees.
bool sameShape(const MG2Subband &a, const MG2Subband &b) { return a.isLeaf() == b.isLeaf(); }

}  // namespace

MG2Subband::MG2Subband(uint32_t width, uint32_t height, uint32_t bands, uint32_t levels, int32_t level,
                       const MG2Rect &region, MG2Subband *parent, bool xHigh, bool yHigh)
    : Array2D<float>(bands), levels_(levels), level_(level), region_(region), parent_(parent) {
  // The comparison is made in 64 bits so that a negative level is not turned into a huge unsigned
  // number.
  if (level > int64_t(levels)) raise(QV_STATUS_MG2_SUBBAND_DEPTH);
  if (parent == nullptr) {
    levelWidth_ = MG2DBInfo::storedSize(width, level);
    levelHeight_ = MG2DBInfo::storedSize(height, level);
    gain_ = rootGain(level);
  } else {
    // The low side gets the even positions and so the extra sample of an odd length: 5 splits into
    // 3 low and 2 high, and 1 into 1 low and 0 high.
    levelWidth_ = xHigh ? parent->levelWidth_ / 2 : (parent->levelWidth_ + 1) / 2;
    levelHeight_ = yHigh ? parent->levelHeight_ / 2 : (parent->levelHeight_ + 1) / 2;
    const double gain =
        double(parent->gain_) * (xHigh ? kChildGainHigh : kChildGainLow) * (yHigh ? kChildGainHigh : kChildGainLow);
    gain_ = float(gain);
  }
  const bool outside = region.isEmpty() || region.left < 0 || region.top < 0 || region.right >= levelWidth_ ||
                       region.bottom >= levelHeight_;
  // A band with samples needs a non-empty region inside it, and a band without samples needs an
  // empty one. Right and bottom are inclusive, so an edge equal to the size is already outside.
  if (holdsSamples() ? outside : !region.isEmpty()) raise(QV_STATUS_MG2_SUBBAND_REGION);
  if (level < int64_t(levels)) {
    for (int side = 0; side < 4; ++side) {
      const bool childX = side & 1, childY = side & 2;
      const MG2Rect child = mg2ChildRegion(region, levelWidth_, levelHeight_, childX, childY);
      // The low-low child goes on down the levels; the detail children are leaves.
      const int32_t childLevel = side == 0 ? level + 1 : int32_t(levels);
      // Detail children receive level_ equal to levels, which stops the recursion for them; their
      // level_ is thus not the decomposition step they belong to.
      children_[side].reset(new MG2Subband(width, height, bands, levels, childLevel, child, this, childX, childY));
    }
  }
  // Only the root numbers, after the whole tree has been built, so the count runs through all
  // leaves without a gap.
  if (parent == nullptr) {
    uint32_t next = 0;
    numberLeaves(next);
  }
}

// The band size is copied with the gain and leaf number, so holdsSamples answers as it does for
// shape even when the new region is empty. Callers attach the children and allocate planes
// themselves.
MG2Subband::MG2Subband(const MG2Subband &shape, const MG2Rect &region, MG2Subband *parent)
    : Array2D<float>(shape.getNumBands()),
      levels_(shape.levels_),
      level_(shape.level_),
      leafNumber_(shape.leafNumber_),
      levelWidth_(shape.levelWidth_),
      levelHeight_(shape.levelHeight_),
      gain_(shape.gain_),
      region_(region),
      parent_(parent) {
  setStore(shape.getStore());
}

MG2Subband::~MG2Subband() = default;

void MG2Subband::setPlaneStore(Array2DStore<float> *store) {
  setStore(store);
  for (const std::unique_ptr<MG2Subband> &child : children_)
    if (child) child->setPlaneStore(store);
}

// The coarsest low-pass leaf first, then the detail leaves of each level up to the root's own.
void MG2Subband::numberLeaves(uint32_t &next) {
  // With two steps below the root, the inner low-low node's four leaves take 0 to 3 and the root's
  // detail leaves 4 to 6. Leaves without samples take a number too, so the later ones still match
  // the file's subbands.
  if (isLeaf()) {
    leafNumber_ = next++;
    return;
  }
  children_[0]->numberLeaves(next);
  for (int side = 1; side < 4; ++side) children_[side]->numberLeaves(next);
}

const MG2Subband &MG2Subband::coarsestLeaf() const {
  const MG2Subband *node = this;
  while (!node->isLeaf()) node = node->children_[0].get();
  return *node;
}

// The level passed down is the same for every leaf and sets the quantisation step; a leaf's own
// level_ plays no part in decoding.
void MG2Subband::decodeTree(MG2DBInfo &database, int32_t level, MG2BlockStates &states, QVIInterruptDelegate *interrupt,
                            Scratch &scratch) {
  if (isLeaf()) {
    decodeBlocks(database, level, states, interrupt, scratch);
    return;
  }
  for (const std::unique_ptr<MG2Subband> &child : children_)
    child->decodeTree(database, level, states, interrupt, scratch);
}

void MG2Subband::collectTree(MG2DBInfo &database, int32_t level, const MG2BlockStates &states, MG2CodeBlockJob &job) {
  if (isLeaf()) {
    // The code blocks of a band cover its part of the leaf without overlapping, so only a band they
    // leave short of the leaf's area (a missing block or band) needs zeros first.
    std::vector<uint64_t> covered(getNumBands(), 0);
    visitCodeBlocks(database, level, Planes::kAllocated, [&](const MG2CodeBlock &block) {
      const uint8_t *data = nullptr;
      const uint32_t size = block.firstReadCount();
      check(block.band->readCodeBlock(block.index, size, data));
      // The job receives a pointer to the entry in states itself, not a copy, or null when the
      // code block starts afresh.
      const auto found = states.find(block.key);
      job.add(block, data, size, found != states.end() ? &found->second : nullptr);
      covered[block.key.band] += uint64_t(block.wanted.width()) * uint64_t(block.wanted.height());
    });
    // A 64 x 48 region has 3072 samples; if the blocks found cover only 2048, the whole plane is
    // zeroed. This happens after the adds, so the blocks' samples must be written later than this
    // point or the zeros would replace them.
    const uint64_t area = uint64_t(region_.width()) * uint64_t(region_.height());
    for (uint32_t band = 0; band < getNumBands() && hasPlanes(); ++band)
      if (covered[band] < area) std::fill(getPlane(band), getPlane(band) + area, 0.0f);
    return;
  }
  for (const std::unique_ptr<MG2Subband> &child : children_) child->collectTree(database, level, states, job);
}

uint64_t MG2Subband::treeWork(MG2DBInfo &database, int32_t level) {
  uint64_t work = 0;
  if (isLeaf()) {
    visitCodeBlocks(database, level, Planes::kNone,
                    [&](const MG2CodeBlock &block) { work += MG2CodeBlockJob::workOf(block, block.firstReadCount()); });
    return work;
  }
  for (const std::unique_ptr<MG2Subband> &child : children_) work += child->treeWork(database, level);
  return work;
}

template <typename OnCodeBlock>
void MG2Subband::visitCodeBlocks(MG2DBInfo &database, int32_t level, Planes planes, OnCodeBlock onCodeBlock) {
  if (region_.isEmpty()) return;
  // Allocation comes before the subband lookup, so a leaf whose subband is absent still has
  // planes, which synthesize insists on.
  if (planes != Planes::kNone)
    allocate(uint32_t(region_.width()), uint32_t(region_.height()), planes == Planes::kZeroed);
  MG2SubbandInfo *info = database.getSubbandInfo(leafNumber_);
  if (info == nullptr) return;
  MG2BlockIterator blocks;
  for (check(blocks.start(*info, region_)); MG2Block *block = blocks.getBlock(); check(blocks.next())) {
    const MG2Rect &rect = block->getRect();
    for (uint32_t n = 0; n < block->getNumBands() && n < getNumBands(); ++n) {
      MG2Band *band = block->getBand(n);
      if (band == nullptr || band->isEmpty()) continue;
      // The tree lives only for this band of this block, and the code blocks carry a pointer to
      // it. A callback that keeps a code block beyond its call cannot keep that pointer.
      std::optional<MG2HuffmanTree> tree;
      if (planes != Planes::kNone) tree.emplace(band->getCodeCounts(), band->getSymbols());
      const float step = quantisationStep(band->getQuantFactor(level), level, gain_);
      uint32_t codeWidth = 0, codeHeight = 0;
      band->getCodeBlockSize(codeWidth, codeHeight);
      const MG2Rect area = overlapOf(rect, region_);
      if (area.isEmpty() || codeWidth == 0 || codeHeight == 0) continue;
      // Rounds up to count a partial last column: a block 100 wide with code blocks 32 wide has 4
      // across. An area from offset 40 to 99 then needs only columns 1 to 3.
      const int64_t across = (rect.width() + codeWidth - 1) / codeWidth;
      const int64_t rowFrom = (area.top - rect.top) / codeHeight, rowTo = (area.bottom - rect.top) / codeHeight;
      const int64_t columnFrom = (area.left - rect.left) / codeWidth, columnTo = (area.right - rect.left) / codeWidth;
      for (int64_t row = rowFrom; row <= rowTo; ++row) {
        for (int64_t column = columnFrom; column <= columnTo; ++column) {
          const int64_t index = row * across + column;
          // The index comes from the geometry, so it is compared with the band's own count before
          // any length or data is looked up by it.
          if (index >= band->getCodeBlockCount()) raise(QV_STATUS_MG2_READ_FAILED);
          const int64_t left = rect.left + column * codeWidth, top = rect.top + row * codeHeight;
          const MG2Rect codeBlock{int32_t(left), int32_t(top),
                                  int32_t(std::min<int64_t>(left + codeWidth - 1, rect.right)),
                                  int32_t(std::min<int64_t>(top + codeHeight - 1, rect.bottom))};
          // Cannot be empty, since rows and columns were chosen from the overlap. With the block
          // at 0, column 3 spans 96..99 after clipping, not 96..127.
          const MG2Rect wanted = overlapOf(codeBlock, region_);
          const uint32_t codeIndex = uint32_t(index);
          float *target = planes == Planes::kNone ? nullptr
                                                  : getPlane(n) + size_t(wanted.top - region_.top) * getStride() +
                                                        (wanted.left - region_.left);
          // True for the first code block handed out for each band of a block, the point at which
          // a new tree comes into use.
          const bool newCode = row == rowFrom && column == columnFrom;
          // The key names band, block, leaf and code block but no node, so a state saved through
          // one tree is found again by another tree that meets the same code block.
          onCodeBlock(
              MG2CodeBlock{band, tree ? &*tree : nullptr, newCode, codeIndex, band->getCodeBlockLength(codeIndex) + 2,
                           MG2BlockKey{n, block->getIndex(), leafNumber_, codeIndex}, codeBlock, wanted, step, target,
                           getStride(), n == 0 && database.getDither(), info->getDitherColumn(), info->getDitherRow()});
        }
      }
    }
  }
}

void MG2Subband::decodeBlocks(MG2DBInfo &database, int32_t level, MG2BlockStates &states,
                              QVIInterruptDelegate *interrupt, Scratch &scratch) {
  visitCodeBlocks(database, level, Planes::kZeroed, [&](const MG2CodeBlock &block) {
    const uint8_t *data = nullptr;
    const uint32_t size = block.firstReadCount();
    check(block.band->readCodeBlock(block.index, size, data));
    mg2AskInterrupt(interrupt);
    const auto found = states.find(block.key);
    // The new state goes into a local because the decoder may be reading the old one through a
    // pointer into the map; the map changes only after decoding.
    MG2BlockState state;
    const bool unfinished = mg2DecodeCoefficients(block, data, size, found != states.end() ? &found->second : nullptr,
                                                  state, scratch.coefficients);
    mg2PlaceCoefficients(block, scratch.coefficients);
    if (unfinished) {
      states[block.key] = state;
    } else if (found != states.end()) {
      // A finished code block has nothing to resume, so its old entry is dropped.
      states.erase(found);
    }
    mg2AskInterrupt(interrupt);
  });
}

// Works bottom-up: each child must hold its own samples before this node can combine them. Freeing
// the children turns the node into a leaf with planes, which is just what its parent expects, and
// makes a second call do nothing.
void MG2Subband::synthesizeTree(QVIInterruptDelegate *interrupt, Scratch &scratch) {
  if (isLeaf()) return;
  for (const std::unique_ptr<MG2Subband> &child : children_) child->synthesizeTree(interrupt, scratch);
  synthesize(interrupt, scratch);
  for (std::unique_ptr<MG2Subband> &child : children_) child.reset();
}

// Columns first, for each side of the x split, into column buffers as tall as this node; then rows.
void MG2Subband::synthesize(QVIInterruptDelegate *interrupt, Scratch &scratch) {
  const MG2Subband &lowLow = *children_[0], &xHigh = *children_[1], &yHigh = *children_[2], &both = *children_[3];
  for (const MG2Subband *child : {&lowLow, &xHigh, &yHigh, &both}) {
    // Catches a leaf that has samples in its band but was never filled; children without samples
    // legitimately have no planes.
    if (child->holdsSamples() && !child->hasPlanes()) raise(QV_STATUS_MG2_BUFFER_MISMATCH_TAKE_BAND);
  }
  MG2SynthesisChecks::checkSide(lowLow, yHigh, false);
  MG2SynthesisChecks::checkSide(xHigh, both, true);
  const uint32_t width = uint32_t(region_.width()), height = uint32_t(region_.height());
  // Every sample is written by the row pass.
  allocate(width, height, false);
  for (uint32_t band = 0; band < getNumBands(); ++band) {
    // The column pass of each side stays lifted in its scratch; the row pass reads its rows there.
    const auto columns = [&](const MG2Subband &low, const MG2Subband &high, std::vector<float> &out) {
      const MG2HalfBand lowHalf{low.getPlane(band), low.region_.top, low.region_.bottom, low.getStride()};
      const MG2HalfBand highHalf{high.getPlane(band), high.region_.top, high.region_.bottom, high.getStride()};
      // One call lifts all columns together, with the low child's width as the number of lanes.
      const MG2LiftedSignal lifted =
          mg2Lift97(region_.top, region_.bottom, levelHeight_, lowHalf, highHalf, low.getWidth(), out);
      mg2AskInterrupt(interrupt);
      return lifted;
    };
    // Left and right need separate buffers: each lifted signal points into its scratch, and the
    // row pass reads both sides for every row.
    const MG2LiftedSignal left = columns(lowLow, yHigh, scratch.lowColumns);
    // A node one column wide has no x-high side: its rows are the x-low side's, unlifted.
    const bool xSplit = xHigh.holdsSamples();
    const MG2LiftedSignal right = xSplit ? columns(xHigh, both, scratch.highColumns) : left;
    MG2SynthesisChecks::checkHalves(left, right);
    float *plane = getPlane(band);
    for (uint32_t r = 0; r < height; ++r) {
      const int64_t row = int64_t(region_.top) + r;
      // Rows are picked by their position in the band, not in the region, because parity decides
      // the half: with top 3, the first output row is odd and comes from the high half at k = 1.
      // The null data of a missing x-high side is not read, as its empty range offers no sample.
      const MG2HalfBand lowHalf{left.sample(row), lowLow.region_.left, lowLow.region_.right, 1};
      const MG2HalfBand highHalf{xSplit ? right.sample(row) : nullptr, xHigh.region_.left, xHigh.region_.right, 1};
      mg2Synthesize97(plane + size_t(r) * width, 1, region_.left, region_.right, levelWidth_, lowHalf, highHalf, 1,
                      scratch.lifting);
    }
  }
}

void MG2Subband::takeBand(Array2D<float> &array, uint32_t band) {
  if (band >= getNumBands()) raise(QV_STATUS_MG2_SUBBAND_INDEX);
  // The stride must equal the width because merge addresses this node's planes as packed rows when
  // it clears them.
  if (array.getNumBands() != 1 || !array.hasPlanes() || array.getWidth() != region_.width() ||
      array.getHeight() != region_.height() || array.getStride() != size_t(region_.width())) {
    raise(QV_STATUS_MG2_BUFFER_MISMATCH_TAKE_BAND);
  }
  adoptPlane(band, array);
}

// The area must be non-empty, lie inside both regions, and both nodes must have planes; callers
// see to this. Each side subtracts its own origin: for row 12, a source starting at 10 reads its
// row 2 and a target starting at 4 writes its row 8.
void MG2Subband::copyRowsFrom(const MG2Subband &source, const MG2Rect &area) {
  const size_t count = size_t(area.width());
  for (uint32_t band = 0; band < getNumBands(); ++band) {
    const float *from = source.getPlane(band);
    float *to = getPlane(band);
    for (int32_t y = area.top; y <= area.bottom; ++y) {
      const float *src =
          from + size_t(y - source.region_.top) * source.getStride() + size_t(area.left - source.region_.left);
      float *dst = to + size_t(y - region_.top) * getStride() + size_t(area.left - region_.left);
      std::memcpy(dst, src, count * sizeof(float));
    }
  }
}

void MG2Subband::merge(const MG2Subband &other) {
  if (!sameShape(*this, other) || other.getNumBands() != getNumBands())
    raise(QV_STATUS_MG2_SUBBAND_MISMATCH_MERGE_SHAPE);
  if (!isLeaf()) {
    for (int side = 0; side < 4; ++side) children_[side]->merge(*other.children_[side]);
    return;
  }
  // An empty leaf brings nothing, and this leaf's planes are not even allocated for it.
  if (other.region_.isEmpty()) return;
  if (other.region_.left != region_.left || other.region_.right != region_.right || other.region_.top < region_.top ||
      other.region_.bottom > region_.bottom || !other.hasPlanes()) {
    raise(QV_STATUS_MG2_SUBBAND_MISMATCH_MERGE_REGION);
  }
  if (!hasPlanes()) {
    // Only the rows that other does not bring start as zeros.
    allocate(uint32_t(region_.width()), uint32_t(region_.height()), false);
    const size_t row = size_t(region_.width());
    for (uint32_t band = 0; band < getNumBands(); ++band) {
      float *plane = getPlane(band);
      // For rows 0..63 here and 16..31 in other, this clears rows 0..15 and the next call rows
      // 32..63; the copy below fills the gap. Planes that already exist keep their rows outside
      // other's.
      std::fill(plane, plane + size_t(other.region_.top - region_.top) * row, 0.0f);
      std::fill(plane + size_t(other.region_.bottom + 1 - region_.top) * row, plane + size_t(region_.height()) * row,
                0.0f);
    }
  }
  copyRowsFrom(other, other.region_);
}

std::unique_ptr<MG2Subband> MG2Subband::intersect(const MG2Subband &a, const MG2Subband &b, MG2Subband *parent) {
  if (a.getNumBands() != b.getNumBands()) raise(QV_STATUS_MG2_SUBBAND_MISMATCH_INTERSECT_BANDS);
  if (!sameShape(a, b)) raise(QV_STATUS_MG2_SUBBAND_MISMATCH_INTERSECT_SHAPE);
  const MG2Rect overlap = overlapOf(a.region_, b.region_);
  // Crossed edges are replaced by the default rectangle, so an empty node does not carry a
  // misleading position.
  std::unique_ptr<MG2Subband> node(new MG2Subband(a, overlap.isEmpty() ? MG2Rect() : overlap, parent));
  if (a.isLeaf()) {
    if (overlap.isEmpty()) {
      // Only a child leaf with samples raises here. A root that is itself a leaf goes on and ends
      // as null below, and a leaf of a band without samples is rightly empty.
      if (parent != nullptr && a.holdsSamples()) raise(QV_STATUS_MG2_SUBBAND_MISMATCH_REGION);
    } else if (a.hasPlanes()) {
      // Coefficients come from a alone; b contributes just its regions. If a has no planes, the
      // new leaf has a region and no planes.
      node->allocate(uint32_t(overlap.width()), uint32_t(overlap.height()));
      node->copyRowsFrom(a, overlap);
    }
  } else {
    for (int side = 0; side < 4; ++side)
      node->children_[side] = intersect(*a.children_[side], *b.children_[side], node.get());
  }
  if (parent == nullptr && node->coarsestLeaf().region_.isEmpty()) return nullptr;
  return node;
}

// Yields regions only, with no planes: the remaining rows still have to be decoded or merged in.
// Each node is cut by its own counterpart, since the rows two strips share differ from band to
// band.
std::unique_ptr<MG2Subband> MG2Subband::subtract(const MG2Subband &other, MG2Subband *parent) const {
  if (other.getNumBands() != getNumBands()) raise(QV_STATUS_MG2_SUBBAND_MISMATCH_SUBTRACT_BANDS);
  if (!sameShape(*this, other)) raise(QV_STATUS_MG2_SUBBAND_MISMATCH_SUBTRACT_SHAPE);
  const MG2Rect &cut = other.region_;
  MG2Rect rest = region_;
  if (!cut.isEmpty()) {
    if (cut.top != region_.top || cut.left != region_.left || cut.right != region_.right ||
        cut.bottom > region_.bottom) {
      raise(QV_STATUS_MG2_SUBBAND_MISMATCH_REGION);
    }
    // Cutting 0..40 from rows 0..63 leaves 41..63. A cut down to the last row puts top below
    // bottom, which becomes the empty rectangle; an empty cut leaves the full region.
    rest.top = cut.bottom + 1;
  }
  std::unique_ptr<MG2Subband> node(new MG2Subband(*this, rest.isEmpty() ? MG2Rect() : rest, parent));
  if (!isLeaf()) {
    for (int side = 0; side < 4; ++side)
      node->children_[side] = children_[side]->subtract(*other.children_[side], node.get());
  }
  return node;
}

}  // namespace Quovane
