// The mix-in every FAST property carries: its FAST index, which selects its display name through the
// codec's name table (0 for the members of choice lists).
#pragma once

#include "velimcore/FormatCodecPropertyInterface.h"

class FASTCustomProperty {
 public:
  explicit FASTCustomProperty(int index) : index_(index) {}
  FASTCustomProperty(const FASTCustomProperty &other) = default;
  virtual ~FASTCustomProperty();
  int getFASTIndex() const { return index_; }

 private:
  int index_;
};

// Sets what every FAST property of an index shows: identifier (codec-specific properties only), flags,
// name and description from the resource library, usage and level.
void describeFASTProperty(Velim::FormatCodecPropertyInterface &property, int index);
// A resource string, or the empty text when it cannot be loaded.
Velim::StringBuffer loadFASTString(unsigned id);
