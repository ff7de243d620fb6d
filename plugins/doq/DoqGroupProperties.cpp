/*
 * Gives the group properties their labels and flags, and looks up their members: by name within a
 * quadrangle or datum, by class within an image id. Lookups answer with clones, so what a caller
 * does to the result does not reach the group.
 */
#include "DoqGroupProperties.h"

#include "DoqValueProperties.h"
#include "ResourceStrings.h"

// The loop has no early exit, so a later member replaces an earlier one of the same name: with
// matches at 1 and 3, member 3 is cloned.
Velim::FormatCodecPropertyInterface *cloneLastMemberNamed(const Velim::FormatCodecInclusivePropertySetInterface &group,
                                                          unsigned nameId) {
  Velim::StringBuffer name;
  loadResourceString(nameId, name);
  const Velim::FormatCodecPropertyInterface *found = nullptr;
  for (int i = 0; i < group.numMembers(); ++i)
    if (doqStringsEqual(group.getMember(i)->getName(), name)) found = group.getMember(i);
  return found ? found->clone() : nullptr;
}

DoqQuadrangle::DoqQuadrangle() : DoqPropertyOf(*doqIndexedLabel(1), true) { flagDoqProperty(*this, true, false); }

Velim::FormatCodecPropertyInterface *DoqQuadrangle::getProductionDate() const {
  return memberNamed(*doqIndexedLabel(15));
}

DoqStateList::DoqStateList() : DoqPropertyOf(*doqIndexedLabel(5), true) { flagDoqProperty(*this, false, false); }

DoqNationList::DoqNationList() : DoqPropertyOf(*doqIndexedLabel(4), true) { flagDoqProperty(*this, false, false); }

DoqInternalDatum::DoqInternalDatum(int index) : DoqPropertyOf(*doqIndexedLabel(index), true) {
  flagDoqProperty(*this, true, false);
}

DoqImageId::DoqImageId() : DoqPropertyOf(DoqLabels::kImageId, true) { flagDoqProperty(*this, false, false); }

DoqInternalImageIdList::DoqInternalImageIdList() : DoqPropertyOf(*doqIndexedLabel(8), true) {
  flagDoqProperty(*this, false, false);
}

namespace {

// The first member of image id `index` of the list that is of class T, cloned.
template <class T>
Velim::FormatCodecPropertyInterface *firstMemberOf(const DoqImageIdList &list, int index) {
  // dynamic_cast of null is null, so a missing member and one that is not a group take the same
  // way out.
  const auto *id = dynamic_cast<const Velim::FormatCodecInclusivePropertySetInterface *>(list.getMember(index));
  if (!id) return nullptr;
  for (int i = 0; i < id->numMembers(); ++i)
    if (dynamic_cast<const T *>(id->getMember(i))) return id->getMember(i)->clone();
  return nullptr;
}

}  // namespace

// Class alone tells the id text from the date, so another string property placed ahead of the id
// text would be returned in its place.
Velim::FormatCodecPropertyInterface *DoqImageIdList::getIdText(int index) const {
  return firstMemberOf<DoqStringProperty>(*this, index);
}

Velim::FormatCodecPropertyInterface *DoqImageIdList::getIdDate(int index) const {
  return firstMemberOf<DoqDateProperty>(*this, index);
}
