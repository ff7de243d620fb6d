/*
 * Finds the labels of the indexed DOQ properties, loads their names from the string resources and
 * compares texts. Name lookups go through the label table, and propertyNameMatches tests each
 * loaded name with doqStringsEqual.
 */
#include "DoqPropertyNames.h"

#include <cctype>
#include <cstring>

#include "ResourceStrings.h"

namespace {

// Entry i must hold index i + 1, because doqIndexedLabel looks up by position: index 9 reads
// kIndexed[8].
constexpr DoqLabel kIndexed[kDoqIndexedPropertyCount] = {
    {1, 16115, 16116},  {2, 16149, 16150},  {3, 16151, 16152},  {4, 16173, 16174},  {5, 16171, 16172},
    {6, 16175, 16176},  {7, 16121, 16122},  {8, 16183, 16184},  {9, 16145, 16146},  {10, 16137, 16138},
    {11, 16139, 16140}, {12, 16141, 16142}, {13, 16147, 16148}, {14, 16143, 16144}, {15, 16135, 16136},
    {16, 16155, 16156}, {17, 16157, 16158},
};

bool isEightBit(int type) {
  return type == Velim::StringBuffer::SingleByte || type == Velim::StringBuffer::EightBit ||
         type == Velim::StringBuffer::MultiByte;
}

}  // namespace

const DoqLabel *doqIndexedLabel(int index) {
  return index >= 1 && index <= kDoqIndexedPropertyCount ? &kIndexed[index - 1] : nullptr;
}

bool propertyNameFor(int index, Velim::StringBuffer &out) {
  const DoqLabel *label = doqIndexedLabel(index);
  return label && loadResourceString(label->name, out);
}

bool propertyNameMatches(const Velim::StringBuffer &name) {
  for (const DoqLabel &label : kIndexed) {
    Velim::StringBuffer text;
    // A name that fails to load is passed over, and the search goes on.
    if (loadResourceString(label.name, text) && doqStringsEqual(name, text)) return true;
  }
  return false;
}

bool doqStringsEqual(const Velim::StringBuffer &a, const Velim::StringBuffer &b) {
  const bool wideA = a.characterType() == Velim::StringBuffer::Wide;
  const bool wideB = b.characterType() == Velim::StringBuffer::Wide;
  if (wideA && wideB) return a.utf16() == b.utf16();
  if (!isEightBit(a.characterType()) || !isEightBit(b.characterType())) return false;
  // A text without data compares as an empty one.
  const char *ta = a.data() ? static_cast<const char *>(a.data()) : "";
  const char *tb = b.data() ? static_cast<const char *>(b.data()) : "";
  return std::strcmp(ta, tb) == 0;
}

int compareWideNoCase(const char16_t *a, const char16_t *b, int count) {
  for (int i = 0; i < count; ++i) {
    if (a[i] == 0 || b[i] == 0) return a[i] == b[i] ? 0 : -1;
    // Only units below 0x80 are folded, since std::tolower is not defined for values beyond
    // unsigned char. "AB" and "ab" give 0 for count 2; "AB" and "ABC" give -1 for count 3, where
    // the first text ends alone.
    const int la = a[i] < 0x80 ? std::tolower(a[i]) : a[i];
    const int lb = b[i] < 0x80 ? std::tolower(b[i]) : b[i];
    if (la != lb) return -1;
  }
  return 0;
}
