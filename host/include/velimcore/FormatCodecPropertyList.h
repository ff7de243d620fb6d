// An owning list of property copies: what the property sets and groups of the host keep.
#pragma once

#include <memory>
#include <vector>

#include "velimcore/FormatCodecPropertyInterface.h"

namespace Velim {

class VELIM_API FormatCodecPropertyList {
 public:
  FormatCodecPropertyList();
  // Deep copies: all of the members or, where one cannot be copied, std::bad_alloc.
  FormatCodecPropertyList(const FormatCodecPropertyList &other);
  FormatCodecPropertyList &operator=(const FormatCodecPropertyList &other);
  ~FormatCodecPropertyList();

  // Stores property.clone(); false, the list as it was, when the clone failed or cannot be stored.
  bool append(const FormatCodecPropertyInterface &property);
  int size() const { return static_cast<int>(items_.size()); }
  // The stored object, borrowed; null outside 0 .. size() - 1.
  FormatCodecPropertyInterface *at(int index) const;

 private:
  std::vector<std::unique_ptr<FormatCodecPropertyInterface>> items_;
};

}  // namespace Velim
