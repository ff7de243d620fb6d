// Which levels of a file's image its codec's decoder does not make, and why, found with the codec's own
// code: a MrSID generation-3 image whose coarsest levels, or whose full size, are too small for the
// wavelet synthesis.
#pragma once

#include <string>
#include <vector>

struct SynthesisLimit {
  // Whether the decoder leaves any level of the image unmade.
  bool any() const { return !unmadeSizes.empty(); }
  // The first level that the decoder does not make, with any: 0 when it makes none, not even full size.
  int firstUnmade = 0;
  // The size of each level from firstUnmade to the image's coarsest, rows first ("2,16").
  std::vector<std::string> unmadeSizes;
  // Why ("the MG3 decoder synthesises no level of fewer than 3 rows or columns"); empty with none.
  std::string why;
};

// Nothing unmade for a file that the plug-in's decoder makes every level of, or that velim cannot tell.
// Memory that runs out while it is told throws std::bad_alloc.
SynthesisLimit synthesisLimit(const std::string &pluginFile, const std::string &path);
