#pragma once

#include "Basalt/Result.h"
#include "Tavrin/presentation/ColorRole.h"
#include "Tavrin/presentation/ColorScheme.h"

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QString>

#include <optional>
#include <utility>

class QPalette;

namespace Tavrin {

// The name of a role in the colour table ("secondaryLabel", "systemRed"...).
QString colorRoleName(ColorRole role);

// The application's colours by name, each with a light and a dark value. A cheap value to pass
// around; lookups are read-only and safe from any thread.
class NamedColors {
public:
    // The table compiled into the program. A table that does not read, or lacks a role, stops
    // the program: that is a broken build, not bad input.
    static NamedColors fromResources();
    // A table of {"name": {"light": "#rrggbb[aa]", "dark": "#rrggbb[aa]"}}; every role must be
    // present.
    static Basalt::Result<NamedColors, QString> fromJson(const QByteArray& json);

    bool contains(const QString& name) const { return colors_.contains(name); }
    std::optional<QColor> find(const QString& name, ColorScheme scheme) const;
    // A name that is not in the table stops the program with a message naming it.
    QColor color(const QString& name, ColorScheme scheme) const;
    QColor color(ColorRole role, ColorScheme scheme) const;
    QColor color(ColorRole role, const QPalette& palette) const;

private:
    NamedColors() = default;
    QHash<QString, std::pair<QColor, QColor>> colors_;  // light, dark
};

}  // namespace Tavrin
