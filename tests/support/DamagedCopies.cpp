/*
 * Works on one scratch copy that is damaged, passed to visit and restored before the next damage,
 * so each visit sees a single change from the file.
 */
#include "DamagedCopies.h"

#include <utility>

void forEachDamagedCopy(const std::vector<uint8_t> &file, const std::vector<size_t> &offsets,
                        const std::function<void(const std::string &, const std::vector<uint8_t> &)> &visit) {
  std::vector<uint8_t> copy = file;
  for (size_t at : offsets) {
    if (at >= file.size()) continue;
    if (at + 1 < file.size() && file[at] != file[at + 1]) {
      std::swap(copy[at], copy[at + 1]);
      visit("bytes " + std::to_string(at) + " and " + std::to_string(at + 1) + " swapped", copy);
      std::swap(copy[at], copy[at + 1]);
    }
    for (int bit = 0; bit < 8; ++bit) {
      // Computed from file, not copy, which also undoes the previous flip: 0x41 gives 0x40, then
      // 0x43, then 0x45.
      copy[at] = static_cast<uint8_t>(file[at] ^ (1u << bit));
      visit("bit " + std::to_string(bit) + " of byte " + std::to_string(at) + " flipped", copy);
    }
    copy[at] = file[at];
  }
}
