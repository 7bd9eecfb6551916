/*
 * Each call asks the system's device list again whether any output exists.
 */
#include "Tavrin/ui/media/AudioOutputCheck.h"

#include <QAudioDevice>
#include <QMediaDevices>

namespace Tavrin {

AudioOutputCheck systemAudioOutputCheck() {
    return [] { return !QMediaDevices::audioOutputs().isEmpty(); };
}

}  // namespace Tavrin
