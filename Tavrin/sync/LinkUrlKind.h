#pragma once

#include <QUrl>
#include <optional>
#include <string>

namespace Tavrin {

// What an address points at, as far as the program treats it specially.
struct LinkUrlKind {
    enum class Case {
        image,        // a picture on one of the known image hosts
        redditVideo,  // a video on the service's own video host
        youtube,      // a YouTube video page or short link
        post,         // a post (and perhaps a comment in it) on the service's web site
    };

    Case kind;
    std::string id;                        // post
    std::optional<std::string> commentId;  // post, for a comment permalink

    static LinkUrlKind of(Case kind) { return {kind, {}, std::nullopt}; }
    static LinkUrlKind post(std::string id, std::optional<std::string> commentId = std::nullopt) {
        return {Case::post, std::move(id), std::move(commentId)};
    }
    friend bool operator==(const LinkUrlKind&, const LinkUrlKind&) = default;
};

// Decides by host and, for some hosts, by path. Pure. Hosts arrive lower-cased from the address
// type; paths compare exactly.
std::optional<LinkUrlKind> classifyLinkUrl(const QUrl& url);

}  // namespace Tavrin
