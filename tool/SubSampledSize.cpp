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

// The sizes of a level: rows and columns halved as many times as its number, the remainder dropped on
// both or kept on both.
std::vector<RowsColumns> levelSizes(Size full, int level) {
  std::vector<RowsColumns> sizes{{full.rows >> level, full.columns >> level},
                                 {((full.rows - 1) >> level) + 1, ((full.columns - 1) >> level) + 1}};
  if (sizes[0] == sizes[1]) sizes.pop_back();
  return sizes;
}

// The level of a size the frame names, or -1 for none. The frame names a level by halving the rows and
// columns with the remainder dropped, as many times as the level's number; its answer takes no account
// of the columns when the rows halve exactly, so the rows alone tell the level.
int levelOf(Size full, Size named) {
  for (int level = 0; level <= deepestLevel; ++level)
    if ((full.rows >> level) == named.rows) return level;
  return -1;
}

// The sizes of the level that a size the frame names belongs to: the level's image keeps the part-covered
// last row and column, so the halving rounded up is that level too.
void addLevelSizes(Size full, Size named, std::vector<RowsColumns> &sizes) {
  const int level = levelOf(full, named);
  if (level < 0) {
    sizes.push_back(rowsFirst(named));
    return;
  }
  for (const RowsColumns &size : levelSizes(full, level)) sizes.push_back(size);
}

Velim::SubSamplingInterface *subSampling(Velim::ReadImageFileFrameInterface &frame) {
  auto *sampling = dynamic_cast<Velim::SubSamplingInterface *>(&frame);
  return sampling && frame.supportsIteratorKind(Velim::RowIteratorSubSampling) ? sampling : nullptr;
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
  Velim::SubSamplingInterface *sampling = subSampling(frame);
  if (!sampling) {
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

std::vector<std::vector<std::string>> deliveredLevels(Velim::ReadImageFileFrameInterface &frame, Size full) {
  std::vector<std::vector<std::string>> levels{{text(rowsFirst(full))}};
  Velim::SubSamplingInterface *sampling = subSampling(frame);
  Size smallest{0, 0}, above{0, 0};
  // Asked for one pixel, the frame names its smallest level.
  if (!sampling || !sampling->getSubSampledSizes(full, Size{1, 1}, smallest, above)) return levels;
  const int deepest = levelOf(full, smallest);
  for (int level = 1; level <= deepest; ++level) {
    levels.emplace_back();
    for (const RowsColumns &size : levelSizes(full, level)) levels.back().push_back(text(size));
  }
  return levels;
}
