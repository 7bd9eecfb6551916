#pragma once

#include <cstddef>
#include <string_view>

#include "Basalt/Result.h"
#include "Basalt/json/DecodingError.h"
#include "Basalt/json/JSON.h"

namespace Basalt {

// Nesting deeper than this is rejected rather than walked.
inline constexpr int maxJSONDepth = 512;
// The stack that reading at maxJSONDepth stays within: parsing, the deepest records the service
// nests (a comment thread, a chain of crossposts) with their raw data, validating, copying and
// destroying them. They use under half of it. A thread that decodes needs at least this much;
// glibc gives a thread the process's stack limit (8 MiB by default), or 2 MiB when unlimited.
inline constexpr std::size_t readerStackBudget = 2 * 1024 * 1024;

// Parses one JSON document. Invalid UTF-8, bad escapes, malformed numbers, nesting past
// maxJSONDepth, numbers beyond Decimal's range and trailing content are data-corrupted errors
// carrying the coding path where they were found. Of duplicate keys the later member wins, and
// what the earlier one held is never read: a number beyond range there is no error. A lone
// surrogate escape reads as U+FFFD: the text around it is worth more than a refusal.
Result<JSON, DecodingError> readJSON(std::string_view bytes);

}  // namespace Basalt
