/*
 * Labels connected runs in one pass over the rows, then uses the labels to filter a mask by
 * component area. Each run first gets a provisional label of its own, which is united with the
 * labels of the runs it overlaps in the row above. A second step replaces the provisional labels
 * by consecutive component numbers. The filter sums areas per component before it rebuilds any
 * row, because a component can span many rows.
 */
#include "QVIRunMaskComponents.h"

#include "QVIRunRowBuilder.h"
#include "QVUtilException.h"

#include <cstdlib>

namespace Quovane {

namespace {

// Union-find over provisional labels; the smaller label of a union stays the root.
class LabelSets {
 public:
  ~LabelSets() { free(parent_); }

  uint32_t add() {
    if (size_ == capacity_) {
      uint32_t grown = capacity_ + 256;
      // The result goes to a local first: when realloc fails the old block is still valid, and the
      // destructor frees it through parent_.
      uint32_t *parent = static_cast<uint32_t *>(realloc(parent_, size_t(grown) * sizeof(uint32_t)));
      if (!parent) throw QVUtilException(QV_STATUS_OUT_OF_MEMORY);
      parent_ = parent;
      capacity_ = grown;
    }
    parent_[size_] = size_;
    return size_++;
  }

  uint32_t find(uint32_t label) {
    uint32_t root = label;
    while (parent_[root] != root) root = parent_[root];
    // Second walk along the same path, pointing each label straight at the root so that later
    // searches are short.
    while (parent_[label] != root) {
      uint32_t next = parent_[label];
      parent_[label] = root;
      label = next;
    }
    return root;
  }

  void unite(uint32_t a, uint32_t b) {
    a = find(a);
    b = find(b);
    // Keeping the smaller root means a parent is never larger than its child, which the final
    // renumbering depends on.
    if (a < b)
      parent_[b] = a;
    else if (b < a)
      parent_[a] = b;
  }

  uint32_t size() const { return size_; }
  uint32_t *parents() { return parent_; }

 private:
  uint32_t *parent_ = nullptr;
  uint32_t size_ = 0;
  uint32_t capacity_ = 0;
};

}  // namespace

void freeComponentLabels(uint32_t **labels) { free(labels); }

QVStatusCode labelComponents(const QVIRunMask &mask, uint32_t **&labels, uint32_t &labelCount) {
  labels = nullptr;
  labelCount = 0;
  const uint32_t rows = mask.getNumRows();
  size_t totalRuns = 0;
  for (uint32_t i = 0; i < rows; ++i) totalRuns += runRowCount(mask.getRow(i));

  // One block holds the row pointers followed by the labels, so a single free releases both. The
  // extra byte keeps the size above zero for a mask without rows, where malloc could otherwise
  // return null and look like a failure.
  uint32_t **block =
      static_cast<uint32_t **>(malloc(size_t(rows) * sizeof(uint32_t *) + totalRuns * sizeof(uint32_t) + 1));
  if (!block) return QV_STATUS_OUT_OF_MEMORY;
  uint32_t *values = reinterpret_cast<uint32_t *>(block + rows);
  for (uint32_t i = 0; i < rows; ++i) {
    block[i] = values;
    values += runRowCount(mask.getRow(i));
  }

  try {
    LabelSets sets;
    for (uint32_t i = 0; i < rows; ++i) {
      const QVIRunRow *row = mask.getRow(i);
      const QVIRunRow *above = i > 0 ? mask.getRow(i - 1) : nullptr;
      uint32_t k = 0;
      const uint32_t aboveCount = runRowCount(above);
      for (uint32_t j = 0; j < runRowCount(row); ++j) {
        const QVIRun &run = runRowBegin(row)[j];
        // k is not moved past a run above that may also reach the next run: with [0, 9] above,
        // both [1, 2] and [4, 5] join it. Runs that meet only diagonally stay apart: [0, 3] above
        // [4, 6] is skipped since 3 < 4.
        block[i][j] = sets.add();
        // Runs above are sorted too, so the walk over them never goes back further than
        // the last run that could still reach this one.
        while (k < aboveCount && runRowBegin(above)[k].end < run.start) ++k;
        for (uint32_t m = k; m < aboveCount && runRowBegin(above)[m].start <= run.end; ++m)
          sets.unite(block[i][j], block[i - 1][m]);
      }
    }
    // Roots are each set's smallest label, so numbering them in ascending order numbers the
    // components in the order of their smallest label.
    const uint32_t total = sets.size();
    // Fetched only after the last add, because add can move the array.
    uint32_t *parents = sets.parents();
    for (uint32_t l = 0; l < total; ++l) sets.find(l);
    uint32_t next = 0;
    // A root precedes its members, so its entry already holds the new number when they read it.
    // Roots 0, 0, 2, 0, 2 become 0, 0, 1, 0, 1.
    for (uint32_t l = 0; l < total; ++l) parents[l] = parents[l] == l ? next++ : parents[parents[l]];
    for (uint32_t i = 0; i < rows; ++i)
      for (uint32_t j = 0; j < runRowCount(mask.getRow(i)); ++j) block[i][j] = parents[block[i][j]];
    labelCount = next;
  } catch (const QVUtilException &e) {
    free(block);
    return e.getStatus();
  }
  labels = block;
  return QV_STATUS_SUCCESS;
}

QVStatusCode removeSmallComponents(QVIRunMask &mask, double maxArea) {
  uint32_t **labels;
  uint32_t labelCount;
  QVStatusCode status = labelComponents(mask, labels, labelCount);
  if (status != QV_STATUS_SUCCESS) return status;
  double *areas = static_cast<double *>(calloc(labelCount + 1, sizeof(double)));
  if (!areas) {
    freeComponentLabels(labels);
    return QV_STATUS_OUT_OF_MEMORY;
  }
  try {
    for (uint32_t i = 0; i < mask.getNumRows(); ++i) {
      const QVIRunRow *row = mask.getRow(i);
      for (uint32_t j = 0; j < runRowCount(row); ++j) {
        double &area = areas[labels[i][j]];
        // Only the comparison with maxArea matters, so adding stops once the sum exceeds it. With
        // maxArea 10, runs of 6 and 6 pixels reach 12 and further runs are not added.
        if (area <= maxArea) area += double(runRowBegin(row)[j].end) - double(runRowBegin(row)[j].start) + 1.0;
      }
    }
    QVIRunRowBuilder builder;
    for (uint32_t i = 0; i < mask.getNumRows(); ++i) {
      const QVIRunRow *row = mask.getRow(i);
      builder.clear();
      for (uint32_t j = 0; j < runRowCount(row); ++j)
        if (areas[labels[i][j]] > maxArea) builder.append(runRowBegin(row)[j]);
      // Replaces the row only after its runs were copied to the builder; row dangles from here on.
      // The labels still match the rows that follow, as those are untouched.
      mask.setRow(i, builder.toRow());
    }
  } catch (const QVUtilException &e) {
    status = e.getStatus();
  }
  free(areas);
  freeComponentLabels(labels);
  return status;
}

}  // namespace Quovane
