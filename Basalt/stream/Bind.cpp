/*
 * Parents each binding to its receiver; destroying a binding cancels its held subscription.
 */
#include "Basalt/stream/Bind.h"

namespace Basalt {

StreamBinding::StreamBinding(QObject* receiver) : QObject(receiver) {}

StreamBinding::~StreamBinding() = default;

}  // namespace Basalt
