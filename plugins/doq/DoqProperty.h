// The part every DOQ property carries: its DOQ property index (1 to 17 for the indexed properties, 18
// for members of a group), and the pieces that give a property its name, description and copy.
#pragma once

#include "HostCallGuard.h"
#include "velimcore/FormatCodecPropertyInterface.h"

// The DOQ index of a property with the resource strings of its name and description.
struct DoqLabel {
  int index;
  unsigned name;
  unsigned description;
};

constexpr int kDoqMemberIndex = 18;

class DoqProperty {
 public:
  explicit DoqProperty(int index) : index_(index) {}
  virtual ~DoqProperty() = default;
  virtual int getPropertyIndex() const { return index_; }

 private:
  int index_;
};

// How a DOQ property fills its host part: the name and description texts of its label, the usage
// setting 1, and the level setting 1 where `bothSettings`.
void describeDoqProperty(Velim::FormatCodecPropertyInterface &property, const DoqLabel &label, bool bothSettings);

// The identifier (0) and the two flags that the group and number properties set.
void flagDoqProperty(Velim::FormatCodecPropertyInterface &property, bool first, bool second);

// A DOQ property class on host base `Base`: the label, the DoqProperty part and a copying clone.
template <class Self, class Base>
class DoqPropertyOf : public Base, public DoqProperty {
 public:
  Velim::FormatCodecPropertyInterface *clone() const override {
    return PluginFrame::guardHostCall<Velim::FormatCodecPropertyInterface *>(
        nullptr, [&] { return new Self(static_cast<const Self &>(*this)); });
  }

 protected:
  template <class... Args>
  DoqPropertyOf(const DoqLabel &label, bool bothSettings, Args &&...args)
      : Base(static_cast<Args &&>(args)...), DoqProperty(label.index) {
    describeDoqProperty(*this, label, bothSettings);
  }
};
