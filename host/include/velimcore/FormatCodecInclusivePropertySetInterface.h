// A property made of a group of member properties; plug-ins derive and implement clone.
#pragma once

#include "velimcore/FormatCodecPropertyList.h"

namespace Velim {

class VELIM_API FormatCodecInclusivePropertySetInterface : public FormatCodecPropertyInterface {
 public:
  ~FormatCodecInclusivePropertySetInterface() override;

  // Stores a copy of the member.
  bool appendProperty(const FormatCodecPropertyInterface &member) { return members_.append(member); }
  int numMembers() const { return members_.size(); }
  // Borrowed; null outside 0 .. numMembers() - 1.
  const FormatCodecPropertyInterface *getMember(int index) const { return members_.at(index); }

 protected:
  FormatCodecInclusivePropertySetInterface();

 private:
  FormatCodecPropertyList members_;
};

}  // namespace Velim
