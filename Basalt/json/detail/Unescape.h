#pragma once

#include <cstddef>
#include <cstdint>

namespace Basalt::detail {

// Unescapes the JSON string whose text starts at `source`, just after its opening quote, into
// `destination`, up to its closing quote. A \u escape of a lone surrogate becomes U+FFFD. Returns
// the end of what was written, or nullptr at an invalid escape. The text must be valid UTF-8 and
// closed, as simdjson's first stage ensures; the output is never longer than the text.
std::uint8_t* unescapeReplacingLoneSurrogates(const std::uint8_t* source,
                                              std::uint8_t* destination);

// The bytes between the opening quote (just before `source`) and the closing one.
std::size_t escapedStringLength(const std::uint8_t* source);

}  // namespace Basalt::detail
