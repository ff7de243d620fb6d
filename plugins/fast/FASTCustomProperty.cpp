/*
 * Gives FAST properties their shared appearance from one table, so that a property class only has
 * to pass its index. describeFASTProperty combines the table's flags and description identifier
 * with the name from FASTStrings and loads both texts as resources.
 */
#include "FASTCustomProperty.h"

#include "FASTStrings.h"
#include "ResourceStrings.h"

namespace {

// One row of the table: the resource identifier of the description text and the flags to set.
// Index 14, for example, has text 25109, is required and gets level 1.
struct Description {
  unsigned description;
  bool required;
  bool contextSensitive;
  bool setsLevel;
};

// By FAST index; index 26 names a property that is never built.
const Description kDescriptions[FASTStrings::kLastIndex + 1] = {
    {0, false, false, false},    {25236, true, false, true},  {25247, false, false, false},
    {25193, true, false, true},  {25195, true, false, true},  {25197, true, false, true},
    {25199, true, false, true},  {25201, true, false, true},  {25203, true, false, true},
    {25209, true, false, true},  {25214, true, false, true},  {25219, true, false, true},
    {25231, false, false, true}, {25234, false, false, true}, {25109, true, false, true},
    {25173, true, false, true},  {25175, true, false, true},  {25177, false, false, true},
    {25179, true, false, true},  {25181, true, false, true},  {25183, true, false, true},
    {25185, true, false, true},  {25187, true, false, true},  {25189, true, false, true},
    {25191, true, false, true},  {25105, false, true, false}, {0, false, false, false},
    {25107, true, false, false}};

}  // namespace

FASTCustomProperty::~FASTCustomProperty() = default;

Velim::StringBuffer loadFASTString(unsigned id) {
  Velim::StringBuffer text;
  loadResourceString(id, text);
  return text;
}

// The index goes into the table unchecked and must lie between 0 and FASTStrings::kLastIndex.
void describeFASTProperty(Velim::FormatCodecPropertyInterface &property, int index) {
  const Description &d = kDescriptions[index];
  // The correlation and the sample format keep the host's identifiers.
  if (index != 25 && index != 27) property.setIdentifier(Velim::PropertyIdCodecSpecific);
  property.setRequired(d.required);
  property.setContextSensitive(d.contextSensitive);
  property.setName(loadFASTString(FASTStrings::nameFor(index)));
  property.setDescription(loadFASTString(d.description));
  property.setUsage(1);
  // Without the flag the property keeps the level it already has.
  if (d.setsLevel) property.setLevel(1);
}
