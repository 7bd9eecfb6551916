#include <QByteArray>

// Calls fail at once: nothing answers the connection.
extern const bool keyringCallsHang = false;

namespace {

// Before anything connects: a session bus address that leads nowhere, so no Secret Service.
const bool noSessionBus = [] {
    qputenv("DBUS_SESSION_BUS_ADDRESS", QByteArray("unix:path=/nonexistent/tavrin-bus"));
    return true;
}();

}  // namespace
