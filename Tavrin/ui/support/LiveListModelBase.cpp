/*
 * Defines the constructor, passing the parent on to QAbstractListModel for ownership.
 */
#include "Tavrin/ui/support/LiveListModelBase.h"

namespace Tavrin {

LiveListModelBase::LiveListModelBase(QObject* parent) : QAbstractListModel(parent) {}

}  // namespace Tavrin
