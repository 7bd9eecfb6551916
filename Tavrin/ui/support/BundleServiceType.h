#pragma once

#include <memory>
#include <string>

namespace Tavrin {

// What the program knows about its own build: read at run time from the bundle information.
class BundleServiceType {
public:
    virtual ~BundleServiceType() = default;
    virtual std::string bundleIdentifier() const = 0;
    virtual std::string shortVersion() const = 0;
    virtual std::string buildNumber() const = 0;
    // "linux:<identifier>:v<short version>.<build number> (by /u/<developer account>)".
    virtual std::string userAgent() const = 0;
};

class HasBundleService {
public:
    virtual ~HasBundleService() = default;
    virtual std::shared_ptr<BundleServiceType> bundleService() const = 0;
};

}  // namespace Tavrin
