#pragma once

#include <QString>
#include <optional>

namespace Tavrin {

// What the browser hands back after the authorisation page: "tavrin://auth/callback?state=..&
// code=..".
struct AuthCallback {
    QString state;
    QString code;

    // The first "state" and the first "code" of an address whose scheme is exactly "tavrin",
    // host exactly "auth" and path exactly "/callback"; nothing for any other address, or when
    // either value is missing.
    static std::optional<AuthCallback> parse(const QString& text);
};

}  // namespace Tavrin
