#include "SubSampledSize.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "velimcore/SubSamplingInterface.h"

using Velim::Size;

namespace {

const int deepestLevel = 30;

// Rows first, as the command line gives them.
using RowsColumns = std::pair<int, int>;

RowsColumns rowsFirst(Size size) { return {size.rows, size.columns}; }

std::string text(RowsColumns size) { return std::to_string(size.first) + "," + std::to_string(size.second); }

// The sizes of the reduction level that a size the frame names belongs to. The frame names a level by
// halving the rows and columns with the remainder dropped, as many times as the level's number; the
// level's image keeps the part-covered last row and column, so the halving rounded up is that level too.
// The frame's own answer takes no account of the columns when the rows halve exactly, so the columns
// come from the level.
void addLevelSizes(Size full, Size named, std::vector<RowsColumns> &sizes) {
  for (int level = 0; level <= deepestLevel; ++level) {
    if ((full.rows >> level) == named.rows) {
      sizes.emplace_back(full.rows >> level, full.columns >> level);
      sizes.emplace_back(((full.rows - 1) >> level) + 1, ((full.columns - 1) >> level) + 1);
      return;
    }
  }
  sizes.push_back(rowsFirst(named));
}

}  // namespace

bool checkSubSampledSize(Velim::ReadImageFileFrameInterface &frame, RowRequest &request, std::string &error) {
  if (!request.subsample) return true;
  Size full{0, 0};
  if (request.region)
    full = Size{request.lastColumn - request.firstColumn + 1, request.lastRow - request.firstRow + 1};
  else
    frame.getSize(full.rows, full.columns);
  const Size wanted{request.columns, request.rows};
  if (rowsFirst(wanted) == rowsFirst(full)) {
    request.subsample = false;
    return true;
  }
  auto *sampling = dynamic_cast<Velim::SubSamplingInterface *>(&frame);
  if (!sampling || !frame.supportsIteratorKind(Velim::RowIteratorSubSampling)) {
    error = "the frame does not deliver sub-sampled rows";
    return false;
  }
  Size below{0, 0}, above{0, 0};
  if (!sampling->getSubSampledSizes(full, wanted, below, above)) {
    error = "the frame does not say which sub-sampled sizes it delivers";
    return false;
  }
  std::vector<RowsColumns> sizes;
  addLevelSizes(full, below, sizes);
  addLevelSizes(full, above, sizes);
  std::sort(sizes.begin(), sizes.end());
  sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
  if (std::find(sizes.begin(), sizes.end(), rowsFirst(wanted)) != sizes.end()) return true;
  std::string list;
  for (size_t i = 0; i < sizes.size(); ++i) list += (i == 0 ? "" : " or ") + text(sizes[i]);
  error = "--subsample " + text(rowsFirst(wanted)) + ": this frame delivers " + list + " near that size";
  return false;
}
