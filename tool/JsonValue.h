// A JSON value of velim's reports that frees without allocating. nlohmann-json frees an array or object by
// moving its members onto a stack that it allocates, and an allocation that fails in a destructor ends the
// process: this value is emptied from its leaves up first, which allocates nothing. For the same reason an
// object is made by JsonValue::object and given its members one by one: a list of pairs is made and freed
// as arrays of arrays, and an object that grows past its room copies its members and frees the old ones.
#pragma once

#include <utility>

#include <nlohmann/json.hpp>

class JsonValue;

// nlohmann-json takes a class derived from its own for a type to convert: a JsonValue given where a value
// is made (a member set to one, say) is the value it holds, moved where it may be. Declared before the
// class, whose own copies already ask for it.
template <>
struct nlohmann::adl_serializer<JsonValue, void> {
  static void to_json(ordered_json &out, JsonValue &&value);
  static void to_json(ordered_json &out, const JsonValue &value);
};

class JsonValue : public nlohmann::ordered_json {
 public:
  using json = nlohmann::ordered_json;

  JsonValue() = default;
  JsonValue(json value) noexcept : json(std::move(value)) {}
  JsonValue(const JsonValue &) = default;
  JsonValue(JsonValue &&) = default;
  JsonValue &operator=(const JsonValue &) = default;
  JsonValue &operator=(JsonValue &&) = default;
  ~JsonValue() { dismantle(*this); }

  // The most members an object of the reports has (a frame's 13), and the room each is made with.
  static constexpr size_t kObjectRoom = 16;

  // {"rows": 48, "columns": 64}: the members given in order, a key (a C text) and its value each; more may
  // be set later, up to kObjectRoom in all.
  template <class... Members>
  static JsonValue object(Members &&...members) {
    static_assert(sizeof...(Members) <= 2 * kObjectRoom, "more members than an object has room for");
    JsonValue out = json::object();
    out.get_ptr<object_t *>()->reserve(kObjectRoom);
    add(out, std::forward<Members>(members)...);
    return out;
  }

  // Removes every member of an array or object, innermost first.
  static void dismantle(json &value) noexcept;

 private:
  static void add(json &) {}
  template <class Value, class... Rest>
  static void add(json &out, const char *key, Value &&value, Rest &&...rest) {
    out[key] = std::forward<Value>(value);
    add(out, std::forward<Rest>(rest)...);
  }
};

inline void nlohmann::adl_serializer<JsonValue, void>::to_json(ordered_json &out, JsonValue &&value) {
  out = static_cast<ordered_json &&>(value);
}

inline void nlohmann::adl_serializer<JsonValue, void>::to_json(ordered_json &out, const JsonValue &value) {
  out = static_cast<const ordered_json &>(value);
}
