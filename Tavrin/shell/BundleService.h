#pragma once

#include <QByteArray>
#include <QString>
#include <string>

#include "Basalt/Result.h"
#include "Tavrin/ui/support/BundleServiceType.h"

namespace Tavrin {

// The bundle information: identifier, short version and build number.
struct BundleInfo {
    std::string identifier;
    std::string shortVersion;
    std::string buildNumber;

    // {"identifier": ..., "shortVersion": ..., "buildNumber": ...}, each a non-empty text.
    static Basalt::Result<BundleInfo, QString> fromJson(const QByteArray& json);
};

// Reads the bundle information compiled into the program as :/Info.json.
class BundleService final : public BundleServiceType {
public:
    // Who the service's operators can write to about this client.
    static constexpr const char* developerAccount = "tavrin_developers";

    // A missing or unreadable file, or a missing key, stops the program: a broken build.
    explicit BundleService(const QString& path = QStringLiteral(":/Info.json"));
    explicit BundleService(BundleInfo info) : info_(std::move(info)) {}

    std::string bundleIdentifier() const override { return info_.identifier; }
    std::string shortVersion() const override { return info_.shortVersion; }
    std::string buildNumber() const override { return info_.buildNumber; }
    std::string userAgent() const override;

private:
    BundleInfo info_;
};

}  // namespace Tavrin
