#include "Threadwork/ThreadworkLog.h"

#include "TavrinConfig.h"

namespace Threadwork {

const Basalt::Logger& threadworkLog() {
    // Never destroyed: a keyring write still finishing on its own thread when the program exits
    // logs here after the static objects are gone.
    static const Basalt::Logger* logger = new Basalt::Logger(TavrinConfig::bundleId, "Threadwork");
    return *logger;
}

}  // namespace Threadwork
