/*
 * Loads the bundle identifier, short version and build number from a JSON file and builds the
 * client's user agent from them. readFile opens the file and hands its bytes to
 * BundleInfo::fromJson. The path constructor stops the process on any error, so when it returns,
 * it holds three non-empty texts.
 */
#include "Tavrin/shell/BundleService.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace Tavrin {
namespace {

Basalt::Result<BundleInfo, QString> readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Basalt::fail(QStringLiteral("cannot read %1").arg(path));
    return BundleInfo::fromJson(file.readAll());
}

}  // namespace

Basalt::Result<BundleInfo, QString> BundleInfo::fromJson(const QByteArray& json) {
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isObject()) return Basalt::fail(QStringLiteral("not a JSON object"));
    const QJsonObject object = document.object();
    BundleInfo info;
    // Each key is paired with a member pointer, so one loop checks and fills all three fields. The
    // first value that is missing, not a string or empty ends the parse, and the error names its
    // key.
    for (auto [key, field] : {std::pair{"identifier", &BundleInfo::identifier},
                              std::pair{"shortVersion", &BundleInfo::shortVersion},
                              std::pair{"buildNumber", &BundleInfo::buildNumber}}) {
        const QJsonValue value = object.value(QLatin1String(key));
        if (!value.isString() || value.toString().isEmpty())
            return Basalt::fail(QStringLiteral("no \"%1\"").arg(QLatin1String(key)));
        // info.*field writes through the member pointer: &BundleInfo::buildNumber, for example,
        // selects info.buildNumber.
        info.*field = value.toString().toStdString();
    }
    return info;
}

BundleService::BundleService(const QString& path) {
    auto info = readFile(path);
    if (!info)
        qFatal("The bundle information is broken (%s): %s", qPrintable(path),
               qPrintable(info.error()));
    info_ = std::move(info).value();
}

std::string BundleService::userAgent() const {
    // With identifier "a.b", shortVersion "1.2" and buildNumber "7", this gives "linux:a.b:v1.2.7
    // (by /u/tavrin_developers)".
    return "linux:" + info_.identifier + ":v" + info_.shortVersion + "." + info_.buildNumber +
           " (by /u/" + developerAccount + ")";
}

}  // namespace Tavrin
