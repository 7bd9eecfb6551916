#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <optional>
#include <string>
#include <vector>

#include "demo/DemoVotes.h"
#include "demo/DemoWorld.h"

namespace Tavrin::Demo {

// Where the service answers: the web and API host, and the second name of loopback that
// pictures use.
struct DemoAddresses {
    QString web;     // "http://127.0.0.1:<port>"
    QString images;  // "http://localhost:<port>"
};

// The world's things in the service's JSON shapes, with the user's votes applied.
class DemoJson {
public:
    DemoJson(const DemoWorld& world, DemoAddresses addresses, const DemoVotes& votes)
        : world_(world), addresses_(std::move(addresses)), votes_(votes) {}

    QJsonObject link(const DemoPost& post) const;  // {"kind": "t3", "data": ...}
    QJsonObject subreddit(const DemoSubreddit& subreddit) const;
    static QJsonObject listing(const QJsonArray& children, const std::optional<std::string>& after);

    // The comments page: the post's listing, then its tree with placeholders.
    QJsonArray commentsPage(const DemoPost& post) const;
    // The comments asked for, each followed by part of what is below it, as one flat list.
    QJsonObject moreChildren(const DemoPost& post, const std::vector<std::string>& ids) const;

    QString pictureUrl(const DemoPicture& picture, int width, int height, const char* type) const;
    QString permalink(const DemoPost& post) const;
    QString hlsUrl() const { return addresses_.web + "/video/clip/HLSPlaylist.m3u8"; }
    const DemoAddresses& addresses() const { return addresses_; }

private:
    QJsonObject linkData(const DemoPost& post) const;
    QJsonObject preview(const DemoPicture& picture) const;
    QJsonObject galleryMetadata(const DemoPost& post) const;
    QJsonObject media(const DemoPost& post) const;
    void setThumbnail(QJsonObject& data, const DemoPost& post) const;

    const DemoWorld& world_;
    DemoAddresses addresses_;
    const DemoVotes& votes_;
};

}  // namespace Tavrin::Demo
