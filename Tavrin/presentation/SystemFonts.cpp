/*
 * Reads the application font's size and a code font once, keeping the defaults when there is no
 * GUI application.
 */
#include "Tavrin/presentation/SystemFonts.h"

#include <QFontDatabase>
#include <QGuiApplication>

namespace Tavrin {

SystemFonts SystemFonts::fromApplication() {
    SystemFonts fonts;
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return fonts;
    double size = QGuiApplication::font().pointSizeF();
    // pointSizeF is -1 for a font sized in pixels, so only a positive size replaces the fallback.
    if (size > 0) fonts.basePointSize = size;
    const QString menlo = QStringLiteral("menlo");
    if (QFontDatabase::hasFamily(menlo)) fonts.codeFontFamily = menlo;
    return fonts;
}

}  // namespace Tavrin
