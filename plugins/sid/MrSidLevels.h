// The levels of a MrSID image as the frame's reduced sizes and the row iterator's level choice both
// count them, and the sizes that a region has at each of them. The host tool lists and checks the sizes
// it asks for by the same rule.
#pragma once

#include <vector>

#include "QVIImage.h"
#include "velimcore/Size.h"

// The most levels below full size that a frame has: 2^level stays a 32-bit integer.
constexpr int kMrSidMostLevels = 30;

// The levels below full size that the frame delivers: the level of the image's minimum magnification,
// kept within 0 .. kMrSidMostLevels whatever magnification the file declares, and no more than the
// MrSID reader says its decoder makes.
int mrSidLevelCount(Quovane::QVIImage &image);
// Whether the MrSID reader's decoder makes the image at full size; an image that it does not make there
// it makes at no level, and the frame gives no rows.
bool mrSidDecodesFullSize(Quovane::QVIImage &image);

// The region's size at a level: halved as many times as the level's number, the remainder dropped on
// both sides, or kept on both.
Velim::Size mrSidLevelSize(Velim::Size region, int level, bool remainderKept);
// The distinct sizes of the region at a level: the remainder dropped, then kept when that differs.
std::vector<Velim::Size> mrSidLevelSizes(Velim::Size region, int level);
// The levels of first .. last at which the region has the wanted size, in either rounding.
std::vector<int> mrSidLevelsOfSize(Velim::Size region, Velim::Size wanted, int first, int last);
// The one level of 0 .. levels at which the region has the wanted size, in either rounding; -1 when no
// level has it or several do.
int mrSidLevelOfSize(Velim::Size region, Velim::Size wanted, int levels);
