// Resource string numbers of the FAST codec and its name table (FAST property index to the resource
// string of its name).
#pragma once

namespace FASTStrings {

constexpr unsigned kFormatName = 25100;
constexpr unsigned kFormatDescription = 25101;
constexpr unsigned kFormatRemark = 25102;
constexpr unsigned kFormatString = 25103;

constexpr int kFirstIndex = 1;
constexpr int kLastIndex = 27;

// The name string of a FAST property index, or 0 outside 1 to 27.
inline unsigned nameFor(int index) {
  static const unsigned table[kLastIndex + 1] = {0,     25235, 25246, 25192, 25194, 25196, 25198, 25200, 25202, 25208,
                                                 25213, 25218, 25230, 25232, 25108, 25172, 25174, 25176, 25178, 25180,
                                                 25182, 25184, 25186, 25188, 25190, 25104, 25228, 25106};
  return index >= kFirstIndex && index <= kLastIndex ? table[index] : 0;
}

}  // namespace FASTStrings
