/*
 * Fills in the host side of a DOQ property: texts loaded from the string resources, then the
 * settings and flags.
 */
#include "DoqProperty.h"

#include "ResourceStrings.h"

void describeDoqProperty(Velim::FormatCodecPropertyInterface &property, const DoqLabel &label, bool bothSettings) {
  Velim::StringBuffer text;
  // One buffer serves both texts, so the name is handed over before the next load.
  loadResourceString(label.name, text);
  property.setName(text);
  loadResourceString(label.description, text);
  property.setDescription(text);
  property.setUsage(1);
  if (bothSettings) property.setLevel(1);
}

void flagDoqProperty(Velim::FormatCodecPropertyInterface &property, bool first, bool second) {
  property.setIdentifier(Velim::PropertyIdCodecSpecific);
  property.setRequired(first);
  property.setContextSensitive(second);
}
