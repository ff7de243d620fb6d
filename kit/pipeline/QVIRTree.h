// Two-dimensional R-tree over rectangles with an integer id per entry (Guttman, quadratic split, ten
// branches per node, minimum fill four). The mosaic indexes its tiles' geographic bounds with it.
#pragma once

#include "QVIRTreeRect.h"
#include "QVStatus.h"

#include <cstdint>

namespace Quovane {

struct QVIRTreeNode;

struct QVIRTreeBranch {
  QVIRTreeRect rect;
  // The child of an internal node, or the entry id in a leaf.
  union {
    QVIRTreeNode *child;
    int32_t id;
  };
};

struct QVIRTreeNode {
  static constexpr int kMaxBranches = 10;
  static constexpr int kMinBranches = 4;

  // 0 for a leaf, the height above the leaves otherwise; -1 once emptied.
  int32_t level = 0;
  int32_t count = 0;
  QVIRTreeBranch branches[kMaxBranches];

  bool isLeaf() const { return level == 0; }
  // The union of the branch rectangles; all 0 without branches.
  QVIRTreeRect cover() const;
};

class QVIRTree {
 public:
  class SearchBBoxCallback {
   public:
    virtual ~SearchBBoxCallback() = default;
    // 0 continues the search; anything else stops it and becomes its result. clipped is the part of
    // the entry inside the query (the point itself for point searches, null when visiting all).
    virtual int32_t hit(int32_t id, const QVIRTreeRect &rect, const QVIRTreeRect *clipped) = 0;
  };

  // Throws QVUtilException(QV_STATUS_OUT_OF_MEMORY) when the root cannot be allocated.
  QVIRTree();
  ~QVIRTree();
  QVIRTree(const QVIRTree &) = delete;
  QVIRTree &operator=(const QVIRTree &) = delete;

  // QV_STATUS_OUT_OF_RANGE for a rectangle with a non-finite coordinate, QV_STATUS_FILTER_OUT_OF_MEMORY
  // when a new root cannot be allocated; a split that cannot allocate throws
  // QVUtilException(QV_STATUS_OUT_OF_MEMORY).
  QVStatusCode insert(const QVIRTreeRect &rect, int32_t id);
  // Removes the entry with that id found under the rectangle; an absent id changes nothing.
  QVStatusCode remove(const QVIRTreeRect &rect, int32_t id);
  // The same removal from the given tree, leaving its entry count as it was.
  static QVStatusCode remove(QVIRTree &tree, const QVIRTreeRect &rect, int32_t id);
  int32_t search(const QVIRTreeRect &query, SearchBBoxCallback &callback) const;
  int32_t searchPoint(double x, double y, SearchBBoxCallback &callback) const;
  int32_t visitAll(SearchBBoxCallback &callback) const;
  QVIRTreeRect getBounds() const { return root_->cover(); }
  void clear();

  int32_t getCount() const { return count_; }
  const QVIRTreeNode *getRoot() const { return root_; }

 private:
  struct Record;

  bool insertAt(const QVIRTreeBranch &branch, int32_t level, QVIRTreeNode *node, QVIRTreeNode *&split);
  QVStatusCode insertBranch(const QVIRTreeBranch &branch, int32_t level);
  // Removes the entry and reinserts what the removal eliminated; removed tells whether the id was found.
  QVStatusCode removeEntry(const QVIRTreeRect &rect, int32_t id, bool &removed);
  bool removeFrom(const QVIRTreeRect &rect, int32_t id, QVIRTreeNode *node, Record *&records, bool &removed);

  QVIRTreeNode *root_;
  // A node held back for the next root split, so that a split never finds itself without a root.
  QVIRTreeNode *spare_ = nullptr;
  int32_t count_ = 0;
};

}  // namespace Quovane
