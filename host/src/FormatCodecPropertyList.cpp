/*
 * A list that owns its properties: append and copying store clones, and at lends a pointer that
 * the caller must not delete.
 */
#include "velimcore/FormatCodecPropertyList.h"

#include <new>

namespace Velim {

FormatCodecPropertyList::FormatCodecPropertyList() = default;

// items_ is already an empty vector here, so assignment can do the whole copy.
FormatCodecPropertyList::FormatCodecPropertyList(const FormatCodecPropertyList &other) { *this = other; }

FormatCodecPropertyList &FormatCodecPropertyList::operator=(const FormatCodecPropertyList &other) {
  if (this == &other) return *this;
  // Clones are gathered aside and moved in last, so a clone that throws leaves this list unchanged
  // and the finished clones are freed.
  std::vector<std::unique_ptr<FormatCodecPropertyInterface>> copies;
  copies.reserve(other.items_.size());
  for (const auto &item : other.items_) {
    std::unique_ptr<FormatCodecPropertyInterface> copy(item->clone());
    // A copy without one of the members would pass for the whole list.
    if (!copy) throw std::bad_alloc();
    copies.push_back(std::move(copy));
  }
  items_ = std::move(copies);
  return *this;
}

FormatCodecPropertyList::~FormatCodecPropertyList() = default;

bool FormatCodecPropertyList::append(const FormatCodecPropertyInterface &property) {
  // Running out of memory becomes false with the list unchanged; other exceptions pass through to
  // the caller.
  try {
    std::unique_ptr<FormatCodecPropertyInterface> copy(property.clone());
    if (!copy) return false;
    items_.push_back(std::move(copy));
    return true;
  } catch (const std::bad_alloc &) {
    return false;
  }
}

FormatCodecPropertyInterface *FormatCodecPropertyList::at(int index) const {
  // An index outside the list gives null instead of throwing.
  if (index < 0 || index >= size()) return nullptr;
  return items_[static_cast<size_t>(index)].get();
}

}  // namespace Velim
