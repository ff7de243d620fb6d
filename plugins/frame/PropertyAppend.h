// How a plug-in fills a host property set (a frame's properties, a choice list, a group): every copy is
// stored, or the call that fills the set fails. The host's appendProperty answers false when it cannot
// copy a property, which only memory keeps it from; a set that lacked the property would be handed to the
// host as whole, and a choice list would select a member it does not hold.
#pragma once

#include <new>

namespace PluginFrame {

// Throws std::bad_alloc, which the entry point's guard tells the host as memory, when the set cannot
// store its copy of the property.
template <class Set, class Property>
void appendProperty(Set &set, const Property &property) {
  if (!set.appendProperty(property)) throw std::bad_alloc();
}

}  // namespace PluginFrame
