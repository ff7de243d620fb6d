// A property whose value is one of its members (a choice list); plug-ins derive and implement clone.
#pragma once

#include "velimcore/FormatCodecPropertyList.h"

namespace Velim {

class VELIM_API FormatCodecExclusivePropertySetInterface : public FormatCodecPropertyInterface {
 public:
  ~FormatCodecExclusivePropertySetInterface() override;

  // Stores a copy of the member.
  bool appendProperty(const FormatCodecPropertyInterface &member) { return members_.append(member); }
  int numMembers() const { return members_.size(); }
  // Borrowed; null outside 0 .. numMembers() - 1.
  const FormatCodecPropertyInterface *getMember(int index) const { return members_.at(index); }
  void setSelectedIndex(int index) { selected_ = index; }
  // -1 until set.
  int getSelectedIndex() const { return selected_; }

 protected:
  FormatCodecExclusivePropertySetInterface();

 private:
  FormatCodecPropertyList members_;
  int selected_;
};

}  // namespace Velim
