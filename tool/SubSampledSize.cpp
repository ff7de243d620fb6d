#include "SubSampledSize.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "CallWatch.h"
#include "IncompleteAnswer.h"
#include "MrSidLevels.h"
#include "SynthesisLimit.h"
#include "velimcore/RowIteratorInterface.h"
#include "velimcore/SubSamplingInterface.h"

using Velim::Size;

namespace {

// Rows first, as the command line gives them.
using RowsColumns = std::pair<int, int>;

RowsColumns rowsFirst(Size size) { return {size.rows, size.columns}; }
Size columnsFirst(RowsColumns size) { return Size{size.second, size.first}; }
bool same(Size a, Size b) { return rowsFirst(a) == rowsFirst(b); }

std::string text(RowsColumns size) { return std::to_string(size.first) + "," + std::to_string(size.second); }

std::string list(const std::vector<RowsColumns> &sizes) {
  std::string out;
  for (const RowsColumns &size : sizes) out += (out.empty() ? "" : " or ") + text(size);
  return out;
}

// The distinct sizes of a level, rows first, by the codec's rule.
std::vector<RowsColumns> levelSizes(Size full, int level) {
  std::vector<RowsColumns> sizes;
  for (Size size : mrSidLevelSizes(full, level)) sizes.push_back(rowsFirst(size));
  return sizes;
}

// The levels from `first` to `last` at which `full` has the size.
std::vector<int> levelsOfSize(Size full, RowsColumns size, int first, int last) {
  return mrSidLevelsOfSize(full, columnsFirst(size), first, last);
}

// The frame's sizes around `wanted`, as the host asks them; false when it names none. An answer that memory
// or a fault of the codec kept from it is no answer of the frame's: it throws IncompleteAnswer.
bool sizesAround(Velim::SubSamplingInterface &sampling, Size full, Size wanted, Size &below, Size &above) {
  const CallWatch asking;
  if (sampling.getSubSampledSizes(full, wanted, below, above)) return true;
  IncompleteAnswer::unlessWhole(asking, "the frame's sub-sampled sizes cannot be had");
  return false;
}

Velim::SubSamplingInterface *subSampling(Velim::ReadImageFileFrameInterface &frame) {
  auto *sampling = dynamic_cast<Velim::SubSamplingInterface *>(&frame);
  return sampling && frame.supportsIteratorKind(Velim::RowIteratorSubSampling) ? sampling : nullptr;
}

// The frame's levels below full size. Asked for one pixel of a size that halves without remainder at
// every level a frame can have, the frame names the size of its coarsest level.
int frameLevels(Velim::SubSamplingInterface &sampling) {
  const int side = 1 << kMrSidMostLevels;
  Size below{0, 0}, above{0, 0};
  if (!sizesAround(sampling, Size{side, side}, Size{1, 1}, below, above)) return 0;
  for (int level = 0; level <= kMrSidMostLevels; ++level)
    if (below.rows == side >> level && below.columns == side >> level) return level;
  return 0;
}

bool namedAsItself(Velim::SubSamplingInterface &sampling, Size full, RowsColumns size) {
  Size below{0, 0}, above{0, 0};
  const Size wanted = columnsFirst(size);
  return sizesAround(sampling, full, wanted, below, above) && same(below, wanted) && same(above, wanted);
}

// What a frame delivers a size of `full` at: its number of levels, and per level (0 full size) the sizes
// that it delivers from that level.
struct Levels {
  int count = 0;
  std::vector<std::vector<RowsColumns>> delivered;
};

Levels levelsOf(Velim::SubSamplingInterface &sampling, Size full) {
  Levels levels;
  levels.count = frameLevels(sampling);
  levels.delivered.assign(size_t(levels.count) + 1, {});
  levels.delivered[0].push_back(rowsFirst(full));
  // A size of one row or column is not reduced: the frame reduces rows and columns together.
  if (full.rows < 2 || full.columns < 2) return levels;
  for (int level = 1; level <= levels.count; ++level)
    for (const RowsColumns &size : levelSizes(full, level))
      if (size.first > 0 && size.second > 0 && levelsOfSize(full, size, 0, levels.count).size() == 1 &&
          namedAsItself(sampling, full, size))
        levels.delivered[size_t(level)].push_back(size);
  return levels;
}

bool delivers(const Levels &levels, RowsColumns size) {
  for (const std::vector<RowsColumns> &sizes : levels.delivered)
    if (std::find(sizes.begin(), sizes.end(), size) != sizes.end()) return true;
  return false;
}

// The levels of a size that the frame names: those that have it, or else those that have its rows (the
// frame names a size whose rows halve exactly whatever its columns).
std::vector<int> levelsNamed(Size full, Size named, int count) {
  std::vector<int> levels = levelsOfSize(full, rowsFirst(named), 0, count);
  for (int level = 0; levels.empty() && level <= count; ++level)
    for (RowsColumns size : levelSizes(full, level))
      if (named.rows == size.first && (levels.empty() || levels.back() != level)) levels.push_back(level);
  return levels;
}

// The sizes delivered from the levels that the frame names around the wanted size (or, for a level that
// delivers none, from the nearest finer one that does), smallest first.
std::vector<RowsColumns> nearSizes(Velim::SubSamplingInterface &sampling, Size full, Size wanted,
                                   const Levels &levels) {
  Size below{0, 0}, above{0, 0};
  std::vector<int> named;
  if (sizesAround(sampling, full, wanted, below, above))
    for (Size size : {below, above})
      for (int level : levelsNamed(full, size, levels.count)) named.push_back(level);
  if (named.empty()) named.push_back(0);
  std::vector<RowsColumns> sizes;
  for (int level : named) {
    while (levels.delivered[size_t(level)].empty()) --level;
    sizes.insert(sizes.end(), levels.delivered[size_t(level)].begin(), levels.delivered[size_t(level)].end());
  }
  std::sort(sizes.begin(), sizes.end());
  sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
  return sizes;
}

std::string levelNumbers(const std::vector<int> &levels) {
  std::string out;
  for (size_t i = 0; i < levels.size(); ++i)
    out += (i == 0 ? "" : i + 1 == levels.size() ? " and " : ", ") + std::to_string(levels[i]);
  return out;
}

// Why a size that is not delivered is not, where the sizes of the levels tell: "levels 1 and 2 of this
// region both have that size", "that is this frame's size at level 3, but the frame delivers levels down
// to 2 only: ..."; empty otherwise.
std::string whyNotDelivered(Size full, RowsColumns wanted, const Levels &levels, const std::string &subject,
                            const SynthesisLimit &limit) {
  const std::vector<int> owners = levelsOfSize(full, wanted, 0, levels.count);
  if (owners.size() > 1)
    return "levels " + levelNumbers(owners) + " of " + subject + (owners.size() == 2 ? " both" : " all") +
           " have that size";
  if (!owners.empty()) return std::string();
  const std::vector<int> deeper = levelsOfSize(full, wanted, levels.count + 1, kMrSidMostLevels);
  if (deeper.empty()) return std::string();
  const int level = deeper.front();
  std::string why = "that is " + subject + "'s size at level " + std::to_string(level) + ", but the frame delivers " +
                    (levels.count == 0 ? std::string("no level below full size")
                                       : "levels down to " + std::to_string(levels.count) + " only");
  const size_t unmade = size_t(level - limit.firstUnmade);
  if (limit.any() && level >= limit.firstUnmade && unmade < limit.unmadeSizes.size())
    why += ": level " + std::to_string(level) + " of the image, " + limit.unmadeSizes[unmade] +
           ", is not synthesised: " + limit.why;
  return why;
}

}  // namespace

bool checkSubSampledSize(Velim::ReadImageFileFrameInterface &frame, RowRequest &request, const std::string &plugin,
                         const std::string &path, std::string &error) {
  // Only a frame that gives no rows can have an image made at no level; the file is opened to say so.
  if (!std::unique_ptr<Velim::RowIteratorInterface>(frame.createRowIterator())) {
    const SynthesisLimit limit = synthesisLimit(plugin, path);
    if (limit.any() && limit.firstUnmade == 0) {
      error = "the frame gives no rows: the image, " + limit.unmadeSizes.front() +
              ", is not synthesised at full size nor at any level: " + limit.why;
      return false;
    }
  }
  if (!request.subsample) return true;
  Size full{0, 0};
  if (request.region)
    full = Size{request.lastColumn - request.firstColumn + 1, request.lastRow - request.firstRow + 1};
  else
    frame.getSize(full.rows, full.columns);
  const Size wanted{request.columns, request.rows};
  if (same(wanted, full)) {
    request.subsample = false;
    return true;
  }
  Velim::SubSamplingInterface *sampling = subSampling(frame);
  if (!sampling) {
    error = "the frame does not deliver sub-sampled rows";
    return false;
  }
  const std::string subject = request.region ? "this region" : "this frame";
  const std::string asked = "--subsample " + text(rowsFirst(wanted)) + ": ";
  if (full.rows < 2 || full.columns < 2) {
    error = asked + subject + " is delivered at its own size only, " + text(rowsFirst(full)) + ": it has one " +
            (full.rows < 2 ? "row" : "column") + ", and the frame reduces rows and columns only together";
    return false;
  }
  const Levels levels = levelsOf(*sampling, full);
  if (delivers(levels, rowsFirst(wanted))) return true;
  const std::string why = whyNotDelivered(full, rowsFirst(wanted), levels, subject, synthesisLimit(plugin, path));
  error = asked + (why.empty() ? "" : why + "; ") + subject + " delivers " +
          list(nearSizes(*sampling, full, wanted, levels)) + " near that size";
  return false;
}

std::vector<DeliveredLevel> deliveredLevels(Velim::ReadImageFileFrameInterface &frame, Size full) {
  std::vector<DeliveredLevel> out{{0, {text(rowsFirst(full))}}};
  Velim::SubSamplingInterface *sampling = subSampling(frame);
  if (!sampling) return out;
  const Levels levels = levelsOf(*sampling, full);
  for (int level = 1; level <= levels.count; ++level) {
    const std::vector<RowsColumns> &sizes = levels.delivered[size_t(level)];
    if (sizes.empty()) continue;
    out.push_back({level, {}});
    for (const RowsColumns &size : sizes) out.back().sizes.push_back(text(size));
  }
  return out;
}
