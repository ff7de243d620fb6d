/*
 * Empties a value depth first, from the back, so that each container is already empty when
 * pop_back destroys it; a value that is neither array nor object is left alone.
 */
#include "JsonValue.h"

void JsonValue::dismantle(json &value) noexcept {
  if (auto *members = value.get_ptr<json::array_t *>()) {
    while (!members->empty()) {
      dismantle(members->back());
      members->pop_back();
    }
  } else if (auto *fields = value.get_ptr<json::object_t *>()) {
    while (!fields->empty()) {
      dismantle(fields->back().second);
      fields->pop_back();
    }
  }
}
