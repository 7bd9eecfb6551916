/*
 * Builds the text for each kind of HttpError, one string for logs and an optional sentence for
 * people. An adaptation failure that wraps a refresh error draws on that inner error. The file
 * also holds the case-insensitive header lookup for responses.
 */
#include "Threadwork/client/http/HttpError.h"

namespace Threadwork::Http {

HttpError HttpError::bodyTooLarge(std::int64_t limitBytes) {
    constexpr std::int64_t mebibyte = 1024 * 1024;
    // Whole mebibytes read as MB: 67108864 gives "64 MB", while 1500000 and 512 stay in bytes.
    std::string limit = limitBytes >= mebibyte && limitBytes % mebibyte == 0
                            ? std::to_string(limitBytes / mebibyte) + " MB"
                            : std::to_string(limitBytes) + " bytes";
    return {Kind::bodyTooLarge, 0, std::move(limit), {}, {}, Transport::other, {}};
}

std::string HttpError::description() const {
    switch (kind) {
        case Kind::invalidURL:
            return "invalid URL: " + reason;
        case Kind::requestAdaptationFailed:
            return "request adaptation failed: " + reason +
                   (underlying ? " (" + underlying->description() + ")" : "");
        case Kind::unacceptableStatusCode:
            return "response status code was unacceptable: " + std::to_string(statusCode);
        case Kind::responseValidationFailed:
            return "response validation failed: " + reason;
        case Kind::explicitlyCancelled:
            return "request explicitly cancelled";
        case Kind::decodingFailed:
            return "response could not be decoded: " +
                   (decodingError ? decodingError->description() : std::string());
        case Kind::emptyBody:
            return "response body was empty";
        case Kind::sessionTaskFailed:
            return "session task failed: " + reason;
        case Kind::bodyTooLarge:
            return "response body was larger than " + reason;
    }
    // Reached only for a Kind value outside the listed enumerators.
    return "unknown error";
}

std::optional<std::string> HttpError::humanReadableDescription() const {
    switch (kind) {
        case Kind::requestAdaptationFailed:
            // A failed refresh gives the user the refresh error's own sentence, such as its
            // transport reason.
            if (underlying) return underlying->humanReadableDescription();
            if (reason == missingCredentialReason) return "You are not signed in.";
            // Covers excessiveRefreshReason and any other reason without a cause.
            return "Signing in again is needed: the sign-in could not be renewed.";
        case Kind::unacceptableStatusCode:
            return "The server answered with status " + std::to_string(statusCode) + ".";
        case Kind::decodingFailed:
            return "The data couldn't be read because it isn't in the correct format.";
        case Kind::emptyBody:
            return "The server sent an empty answer.";
        case Kind::sessionTaskFailed:
            return reason;
        case Kind::explicitlyCancelled:
            return "The request was cancelled.";
        case Kind::bodyTooLarge:
            return "The server's answer was too large: more than " + reason + ".";
        default:
            // invalidURL and responseValidationFailed have no sentence for people.
            return std::nullopt;
    }
}

std::optional<QByteArray> HttpResponse::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers) {
        // The first match wins when a name repeats.
        if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
    }
    return std::nullopt;
}

}  // namespace Threadwork::Http
