/*
 * Schedules malloc_trim(0) for the next turn of the event loop; without an application instance it
 * does nothing.
 */
#include "Tavrin/ui/support/FreedMemory.h"

#include <QCoreApplication>
#include <QTimer>

#include <malloc.h>

namespace Tavrin {

void giveFreedMemoryBackSoon() {
    if (!QCoreApplication::instance()) return;
    QTimer::singleShot(0, QCoreApplication::instance(), [] { malloc_trim(0); });
}

}  // namespace Tavrin
