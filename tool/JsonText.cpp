/*
 * Indents by two spaces and leaves valid non-ASCII characters unescaped.
 */
#include "JsonText.h"

std::string jsonText(const nlohmann::ordered_json &value) {
  return value.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}
