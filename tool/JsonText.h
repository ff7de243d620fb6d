// The text of the JSON that the tool prints. Property values come from files and may hold any bytes:
// every sequence that is not valid UTF-8 is shown as U+FFFD, so the output is always valid JSON.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

std::string jsonText(const nlohmann::ordered_json &value);
