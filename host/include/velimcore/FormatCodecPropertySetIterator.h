// The properties of a frame, walked by the host: start; while not endOfList: openProperty, use,
// closeProperty, step. appendProperty stores a copy; openProperty hands out the stored object
// itself (borrowed), so changes made through it stay in the set.
#pragma once

#include "velimcore/FormatCodecPropertyList.h"

namespace Velim {

class VELIM_API FormatCodecPropertySetIterator {
 public:
  FormatCodecPropertySetIterator();
  virtual ~FormatCodecPropertySetIterator();

  bool appendProperty(const FormatCodecPropertyInterface &property) { return items_.append(property); }
  int numProperties() const { return items_.size(); }
  void start() { position_ = 0; }
  bool endOfList() const { return position_ >= items_.size(); }
  void step() { ++position_; }
  // The property at the walk's position, or null at the end of the list.
  FormatCodecPropertyInterface *openProperty() { return items_.at(position_); }
  void closeProperty(FormatCodecPropertyInterface *) {}

 private:
  FormatCodecPropertyList items_;
  int position_;
};

}  // namespace Velim
