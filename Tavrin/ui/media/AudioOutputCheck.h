#pragma once

#include <functional>

namespace Tavrin {

// Whether the system has a sound device a player can play into, asked each time a player is
// made: a device plugged in meanwhile counts.
using AudioOutputCheck = std::function<bool()>;

// The system's own list of output devices.
AudioOutputCheck systemAudioOutputCheck();

}  // namespace Tavrin
