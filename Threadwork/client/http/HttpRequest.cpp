/*
 * Edits and queries a request's headers, decides whether the request holds anything private, and
 * percent-encodes query strings.
 */
#include "Threadwork/client/http/HttpRequest.h"

#include <algorithm>

namespace Threadwork::Http {

void HttpRequest::setHeader(const QByteArray& name, const QByteArray& value) {
    // Removes every header of that name, whatever its case, so the new one is the only one and
    // comes last.
    std::erase_if(headers,
                  [&](const Header& h) { return h.first.compare(name, Qt::CaseInsensitive) == 0; });
    headers.emplace_back(name, value);
}

std::optional<QByteArray> HttpRequest::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
    }
    return std::nullopt;
}

bool HttpRequest::carriesPrivateData() const {
    // Any engaged body counts, even an empty one.
    if (body) return true;
    return std::any_of(headers.begin(), headers.end(), [](const Header& h) {
        for (const char* name : {"Authorization", "Proxy-Authorization", "Cookie"}) {
            if (h.first.compare(name, Qt::CaseInsensitive) == 0) return true;
        }
        return false;
    });
}

QByteArray encodeQueryComponent(const QString& text) {
    // Letters, digits, "-._~" and the listed characters stay as they are; others are encoded, so
    // "a b&c" becomes "a%20b%26c".
    return QUrl::toPercentEncoding(text, "!$'()*,;:@/?");
}

QByteArray encodeQuery(const std::vector<std::pair<QString, QString>>& items) {
    QByteArray query;
    for (const auto& [name, value] : items) {
        // An empty list gives an empty query.
        if (!query.isEmpty()) query += '&';
        query += encodeQueryComponent(name) + '=' + encodeQueryComponent(value);
    }
    return query;
}

}  // namespace Threadwork::Http
