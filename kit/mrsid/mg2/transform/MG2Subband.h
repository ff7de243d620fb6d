// One node of the subband quadtree that decodes a rectangle of an MG2 image at one level: the root
// holds the rectangle, each inner node four children (the coefficient regions of the next coarser
// decomposition step that its synthesis needs), and the leaves the coarsest low-pass band and the
// detail bands. Leaves are filled from the code blocks; the tree is then synthesised bottom-up. The
// merge, intersect and subtract operations let consecutive strips share coefficients.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "mg2/transform/Array2D.h"
#include "mg2/coding/MG2BlockStates.h"
#include "mg2/format/MG2Rect.h"

namespace Quovane {

class MG2CodeBlockJob;
class MG2DBInfo;
class QVIInterruptDelegate;

class MG2Subband : public Array2D<float> {
 public:
  // Buffers reused across the nodes and strips of one decode.
  struct Scratch {
    std::vector<int32_t> coefficients;
    std::vector<float> lifting;
    std::vector<float> lowColumns;
    std::vector<float> highColumns;
  };

  // A root (parent null) at level a of an image of width x height, B bands and L levels, or a child of
  // the given side. Raises QVUtilException: QV_STATUS_MG2_SUBBAND_DEPTH when a exceeds L,
  // QV_STATUS_MG2_SUBBAND_REGION when a node's region is empty or leaves its band. The high-pass side of
  // a length of one sample has no samples: such a child is a leaf of an empty region, which holds
  // nothing and is never decoded. A root numbers its leaves as the subbands of the file.
  MG2Subband(uint32_t width, uint32_t height, uint32_t bands, uint32_t levels, int32_t level, const MG2Rect &region,
             MG2Subband *parent, bool xHigh, bool yHigh);
  ~MG2Subband() override;

  // The store of the planes of this node and all below it, and of the nodes made from them.
  void setPlaneStore(Array2DStore<float> *store);

  bool isLeaf() const { return !children_[0]; }
  // Children by side: x-high + 2 x y-high.
  MG2Subband *getChild(bool xHigh, bool yHigh) const { return children_[int(xHigh) + 2 * int(yHigh)].get(); }
  uint32_t getLeafNumber() const { return leafNumber_; }
  const MG2Rect &getRegion() const { return region_; }
  // False for a band of no samples, the high-pass side of a length of one sample.
  bool holdsSamples() const { return levelWidth_ > 0 && levelHeight_ > 0; }

  // Takes the single plane of array (with its ownership; the array keeps none) as this node's plane of
  // `band`. Raises QVUtilException: QV_STATUS_MG2_SUBBAND_INDEX for a band outside the node's,
  // QV_STATUS_MG2_BUFFER_MISMATCH_TAKE_BAND unless the array has one plane of the region's width and
  // height, rows as far apart as its width.
  void takeBand(Array2D<float> &array, uint32_t band);

  // Decodes the code blocks of every leaf, in leaf order, for decode level a. Raises the statuses of
  // the database, the block decoder and QV_STATUS_MG2_INTERRUPTED when the delegate asks to stop.
  void decodeTree(MG2DBInfo &database, int32_t level, MG2BlockStates &states, QVIInterruptDelegate *interrupt,
                  Scratch &scratch);
  // Adds the code blocks of every leaf to the job, in the order decodeTree decodes them, each with its
  // resumable state from states; raises what decodeTree raises before it decodes a code block.
  void collectTree(MG2DBInfo &database, int32_t level, const MG2BlockStates &states, MG2CodeBlockJob &job);
  // The work of the code blocks that decodeTree would decode, as the code-block job counts it, from
  // their geometry and lengths alone: nothing is allocated or read. Raises what the database raises.
  uint64_t treeWork(MG2DBInfo &database, int32_t level);
  // Synthesises the tree into the root's planes (the region's samples, one plane per band) and
  // frees the children.
  void synthesizeTree(QVIInterruptDelegate *interrupt, Scratch &scratch);

  // Copies other's leaf coefficients into this tree's leaves: QV_STATUS_MG2_SUBBAND_MISMATCH_MERGE_SHAPE
  // for another shape, QV_STATUS_MG2_SUBBAND_MISMATCH_MERGE_REGION for a leaf of other that does not lie
  // within this leaf's rows or has other columns.
  void merge(const MG2Subband &other);
  // The tree of regions where a and b overlap, holding a's coefficients there; null when the coarsest
  // leaf does not overlap. QV_STATUS_MG2_SUBBAND_MISMATCH_INTERSECT_BANDS and
  // QV_STATUS_MG2_SUBBAND_MISMATCH_INTERSECT_SHAPE for trees that differ,
  // QV_STATUS_MG2_SUBBAND_MISMATCH_REGION for child leaves that do not overlap.
  static std::unique_ptr<MG2Subband> intersect(const MG2Subband &a, const MG2Subband &b, MG2Subband *parent);
  // The tree of this tree's rows below other's (other empty, or starting at this node's top with the
  // same columns): QV_STATUS_MG2_SUBBAND_MISMATCH_REGION otherwise,
  // QV_STATUS_MG2_SUBBAND_MISMATCH_SUBTRACT_BANDS and QV_STATUS_MG2_SUBBAND_MISMATCH_SUBTRACT_SHAPE for
  // trees that differ.
  std::unique_ptr<MG2Subband> subtract(const MG2Subband &other, MG2Subband *parent) const;

 private:
  // A node of the same band, level, size, gain and leaf number with another region and no children.
  MG2Subband(const MG2Subband &shape, const MG2Rect &region, MG2Subband *parent);

  void numberLeaves(uint32_t &next);
  void decodeBlocks(MG2DBInfo &database, int32_t level, MG2BlockStates &states, QVIInterruptDelegate *interrupt,
                    Scratch &scratch);
  // What visitCodeBlocks does to the leaf's planes first: nothing (the code blocks then come without a
  // Huffman tree and a target), allocate them, or allocate them zeroed.
  enum class Planes { kNone, kAllocated, kZeroed };
  // Hands each code block that the leaf's region meets to onCodeBlock, in order.
  template <typename OnCodeBlock>
  void visitCodeBlocks(MG2DBInfo &database, int32_t level, Planes planes, OnCodeBlock onCodeBlock);
  void synthesize(QVIInterruptDelegate *interrupt, Scratch &scratch);
  void copyRowsFrom(const MG2Subband &source, const MG2Rect &area);
  const MG2Subband &coarsestLeaf() const;

  uint32_t levels_;
  int32_t level_;
  uint32_t leafNumber_ = 0;
  int64_t levelWidth_;
  int64_t levelHeight_;
  float gain_;
  MG2Rect region_;
  [[maybe_unused]] MG2Subband *parent_;  // kept for the tree's shape; no operation walks upwards
  std::unique_ptr<MG2Subband> children_[4];
};

}  // namespace Quovane
