#pragma once

#include <QAbstractListModel>

namespace Tavrin {

// What every live list model is to Qt: a template cannot carry a meta-object, so qobject_cast,
// findChild and the class name find them through this.
class LiveListModelBase : public QAbstractListModel {
    Q_OBJECT

public:
    explicit LiveListModelBase(QObject* parent = nullptr);
};

}  // namespace Tavrin
