// The resource strings that name and describe the DOQ properties, and the name comparisons the codec
// and the frame make with them.
#pragma once

#include "DoqProperty.h"
#include "velimcore/StringBuffer.h"

constexpr int kDoqIndexedPropertyCount = 17;

// The label of indexed property 1 to 17; null for any other index.
const DoqLabel *doqIndexedLabel(int index);

// Labels of the properties that are not indexed: group members, correlations and the correlation set.
namespace DoqLabels {
constexpr DoqLabel kQuadrangleName{kDoqMemberIndex, 16131, 16132};
constexpr DoqLabel kQuadrant{kDoqMemberIndex, 16133, 16134};
constexpr DoqLabel kNorthWestCorner{kDoqMemberIndex, 16123, 16124};
constexpr DoqLabel kSouthEastCorner{kDoqMemberIndex, 16125, 16126};
constexpr DoqLabel kState{kDoqMemberIndex, 16119, 16120};
constexpr DoqLabel kNation{kDoqMemberIndex, 16117, 16118};
constexpr DoqLabel kDatumName{kDoqMemberIndex, 16153, 16154};
constexpr DoqLabel kDatumOrigin{kDoqMemberIndex, 16159, 16160};
constexpr DoqLabel kDatumNorthWest{kDoqMemberIndex, 16163, 16163};
constexpr DoqLabel kDatumNorthEast{kDoqMemberIndex, 16165, 16165};
constexpr DoqLabel kDatumSouthEast{kDoqMemberIndex, 16167, 16167};
constexpr DoqLabel kDatumSouthWest{kDoqMemberIndex, 16169, 16169};
constexpr DoqLabel kSourceImageId{kDoqMemberIndex, 16179, 16180};
constexpr DoqLabel kSourceImageDate{kDoqMemberIndex, 16181, 16182};
constexpr DoqLabel kImageId{kDoqMemberIndex, 16185, 16186};
constexpr DoqLabel kPrimaryCorrelation{kDoqMemberIndex, 16177, 16178};
constexpr DoqLabel kSecondaryCorrelation{kDoqMemberIndex, 16189, 16190};
constexpr DoqLabel kCorrelationSet{kDoqMemberIndex, 16187, 16188};
}  // namespace DoqLabels

// Loads the name text of indexed property 1 to 17; false, `out` untouched, for any other index.
bool propertyNameFor(int index, Velim::StringBuffer &out);
// True when `name` equals the name text of one of the indexed properties.
bool propertyNameMatches(const Velim::StringBuffer &name);

// Host string equality: two 8-bit texts (types 0, 1, 4) compare byte by byte, two wide texts unit by
// unit; a wide text never equals an 8-bit one.
bool doqStringsEqual(const Velim::StringBuffer &a, const Velim::StringBuffer &b);
// Compares the first `count` wide characters of two texts without regard to case: 0 when equal, -1
// when a character differs or either text ends first.
int compareWideNoCase(const char16_t *a, const char16_t *b, int count);
