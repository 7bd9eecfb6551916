/*
 * Reads a table of named colours, each with a light and a dark value, from JSON, and names the
 * ColorRole values so roles can be looked up in it. fromJson rejects the whole table when any
 * entry does not parse or a role in allRoles has no entry, so a lookup by one of those roles on a
 * loaded table finds a colour. Lookups by any other name go through find, which returns nothing
 * for an unknown name, or through color, which ends the program. fromResources ends the program
 * when the bundled table is absent or does not read.
 */
#include "Tavrin/presentation/NamedColors.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPalette>

#include <array>

namespace Tavrin {
namespace {

// The roles fromJson requires an entry for.
constexpr std::array allRoles{
    ColorRole::text,          ColorRole::controlText,  ColorRole::secondaryLabel,
    ColorRole::tertiaryLabel, ColorRole::link,         ColorRole::codeBackground,
    ColorRole::white,         ColorRole::systemRed,    ColorRole::systemIndigo,
    ColorRole::systemGray,    ColorRole::systemBrown,  ColorRole::systemTeal,
    ColorRole::systemPurple,  ColorRole::systemOrange, ColorRole::systemGreen,
    ColorRole::systemYellow,  ColorRole::systemBlue,   ColorRole::systemPink,
};

// "#rrggbb" or "#rrggbbaa", alpha last as in CSS (QColor would read eight digits as #aarrggbb).
std::optional<QColor> parseColor(const QString& text) {
    // The length counts the '#': 6 or 8 hex digits.
    if (!text.startsWith(QLatin1Char('#')) || (text.size() != 7 && text.size() != 9))
        return std::nullopt;
    bool ok = false;
    // "#336699" reads as 0x336699: red 0x33, green 0x66, blue 0x99; "#33669980" adds 0x80 as alpha
    // in the last byte.
    uint value = text.mid(1).toUInt(&ok, 16);
    if (!ok) return std::nullopt;
    if (text.size() == 7) return QColor::fromRgb(value >> 16, (value >> 8) & 0xff, value & 0xff);
    return QColor::fromRgb(value >> 24, (value >> 16) & 0xff, (value >> 8) & 0xff, value & 0xff);
}

}  // namespace

// These names are the keys the JSON table is searched with.
QString colorRoleName(ColorRole role) {
    switch (role) {
        case ColorRole::text:
            return QStringLiteral("text");
        case ColorRole::controlText:
            return QStringLiteral("controlText");
        case ColorRole::secondaryLabel:
            return QStringLiteral("secondaryLabel");
        case ColorRole::tertiaryLabel:
            return QStringLiteral("tertiaryLabel");
        case ColorRole::link:
            return QStringLiteral("link");
        case ColorRole::codeBackground:
            return QStringLiteral("codeBackground");
        case ColorRole::white:
            return QStringLiteral("white");
        case ColorRole::systemRed:
            return QStringLiteral("systemRed");
        case ColorRole::systemIndigo:
            return QStringLiteral("systemIndigo");
        case ColorRole::systemGray:
            return QStringLiteral("systemGray");
        case ColorRole::systemBrown:
            return QStringLiteral("systemBrown");
        case ColorRole::systemTeal:
            return QStringLiteral("systemTeal");
        case ColorRole::systemPurple:
            return QStringLiteral("systemPurple");
        case ColorRole::systemOrange:
            return QStringLiteral("systemOrange");
        case ColorRole::systemGreen:
            return QStringLiteral("systemGreen");
        case ColorRole::systemYellow:
            return QStringLiteral("systemYellow");
        case ColorRole::systemBlue:
            return QStringLiteral("systemBlue");
        case ColorRole::systemPink:
            return QStringLiteral("systemPink");
    }
    // Returned only for a value no case above names.
    return QStringLiteral("unknown");
}

NamedColors NamedColors::fromResources() {
    QFile file(QStringLiteral(":/tavrin/colors.json"));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("The colour table :/tavrin/colors.json is not among the program's resources");
    auto colors = fromJson(file.readAll());
    if (!colors) qFatal("The colour table does not read: %s", qPrintable(colors.error()));
    return std::move(colors).value();
}

Basalt::Result<NamedColors, QString> NamedColors::fromJson(const QByteArray& json) {
    QJsonParseError parseError;
    // A document that is not an object, a parse failure included, is rejected with the parser's
    // message.
    auto document = QJsonDocument::fromJson(json, &parseError);
    if (!document.isObject())
        return Basalt::fail(QStringLiteral("not a JSON object: ") + parseError.errorString());
    NamedColors colors;
    const QJsonObject table = document.object();
    for (auto it = table.begin(); it != table.end(); ++it) {
        // An entry that is not an object reads as empty, so it fails below with its key named.
        auto entry = it.value().toObject();
        auto light = parseColor(entry.value(QStringLiteral("light")).toString());
        auto dark = parseColor(entry.value(QStringLiteral("dark")).toString());
        if (!light || !dark)
            return Basalt::fail(QStringLiteral("colour \"%1\" needs a light and a dark value "
                                               "written #rrggbb or #rrggbbaa")
                                    .arg(it.key()));
        // Each name maps to its pair, light first and dark second.
        colors.colors_.insert(it.key(), {*light, *dark});
    }
    // After every entry parsed, each role is checked by name, so a missing one fails the whole
    // table.
    for (ColorRole role : allRoles) {
        if (!colors.contains(colorRoleName(role)))
            return Basalt::fail(
                QStringLiteral("no colour for the role \"%1\"").arg(colorRoleName(role)));
    }
    return colors;
}

std::optional<QColor> NamedColors::find(const QString& name, ColorScheme scheme) const {
    auto it = colors_.constFind(name);
    if (it == colors_.constEnd()) return std::nullopt;
    // The dark scheme takes the second value; any other scheme takes the light one.
    return scheme == ColorScheme::dark ? it->second : it->first;
}

QColor NamedColors::color(const QString& name, ColorScheme scheme) const {
    auto found = find(name, scheme);
    // An unknown name ends the program; find is the way to ask without that.
    if (!found) qFatal("No colour named \"%s\" in the colour table", qPrintable(name));
    return *found;
}

QColor NamedColors::color(ColorRole role, ColorScheme scheme) const {
    return color(colorRoleName(role), scheme);
}

// The scheme is taken from the palette, so the same role can give different colours in light and
// dark palettes.
QColor NamedColors::color(ColorRole role, const QPalette& palette) const {
    return color(role, colorSchemeOf(palette));
}

}  // namespace Tavrin
