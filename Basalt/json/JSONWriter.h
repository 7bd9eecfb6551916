#pragma once

#include <string>
#include <string_view>

#include "Basalt/json/JSON.h"

namespace Basalt {

// Compact UTF-8 JSON text: no added whitespace, members in key order.
std::string writeJSON(const JSON& value);
// Appends text as a JSON string literal: quotes, backslashes and control characters escaped.
void appendJSONString(std::string_view text, std::string& out);
// The same literal written at out, which has room for 6 × text.size() + 2 bytes; returns its end.
char* writeJSONString(std::string_view text, char* out);
void writeJSON(const JSON& value, std::string& out);

}  // namespace Basalt
