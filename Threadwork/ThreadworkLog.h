#pragma once

#include <string>

#include "Basalt/log/Logger.h"

namespace Threadwork {

// The log of both libraries, category "Threadwork". Readers of the data model are plain
// functions of a decoder, so they reach it here. The subsystem is the program's bundle
// identifier, which the library does not know: a client takes it from its configuration, and
// lines written before any client exists go under the subsystem "Threadwork".
const Basalt::Logger& threadworkLog();
// Lines written from now on go under "<subsystem>.Threadwork". Safe from any thread; a logger
// handed out before stays valid.
void setThreadworkLogSubsystem(const std::string& subsystem);

}  // namespace Threadwork
