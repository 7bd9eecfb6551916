/*
 * Renders the demo world's posts and subreddits as the service's JSON things: Listing envelopes,
 * t3 posts and t5 subreddits. linkData is the centre. It reads the post's subreddit from the world
 * and adds the recorded vote. It fills kind-specific fields through preview, galleryMetadata,
 * media and setThumbnail, which all build picture addresses with pictureUrl under the images base
 * address. permalink gives the post path that comment permalinks extend.
 */
#include "demo/DemoJson.h"

#include <QUrl>
#include <cmath>

#include "demo/DemoText.h"

namespace Tavrin::Demo {
namespace {

// Only widths strictly below a picture's own width are used, so a 700-wide picture gets 108, 216,
// 320 and 640.
constexpr int renditionWidths[] = {108, 216, 320, 640, 960, 1080};
// Longest side of a post thumbnail, in pixels.
constexpr int thumbnailSide = 140;

QString text(const std::string& s) {
    return QString::fromStdString(s);
}

// A short base-36 name derived from the seed. It keys gallery metadata and matches each gallery
// item's media_id.
QString pictureId(const DemoPicture& picture) {
    return QString::number(picture.seed % 0xffffffffffULL, 36);
}

// Scales side by width over fullWidth, rounded and at least 1. Example: a 1200×900 picture at
// width 216 gives 900 × 216 / 1200 = 162.
int scaled(int side, int width, int fullWidth) {
    return std::max(1, int(std::lround(double(side) * width / fullWidth)));
}

// The final return covers values outside the enum.
const char* kindFlair(PostKind kind) {
    switch (kind) {
        case PostKind::text:
            return "Text";
        case PostKind::image:
            return "Image";
        case PostKind::gallery:
            return "Gallery";
        case PostKind::hostedVideo:
            return "Video";
        case PostKind::youtube:
            return "Embed";
        case PostKind::link:
            return "Link";
    }
    return "Post";
}

// Sets every link-flair field either way, so the keys are the same for every post. A flaired post
// gets its kind as a one-element richtext flair. An unflaired one gets a null text and an empty
// richtext list.
void setFlair(QJsonObject& data, const DemoPost& post, bool flaired) {
    data["link_flair_background_color"] = flaired ? "#7193ff" : "";
    data["link_flair_text_color"] = flaired ? "light" : "dark";
    data["link_flair_css_class"] = QJsonValue::Null;
    data["link_flair_template_id"] = QJsonValue::Null;
    if (!flaired) {
        data["link_flair_text"] = QJsonValue::Null;
        data["link_flair_richtext"] = QJsonArray();
        data["link_flair_type"] = "text";
        return;
    }
    const QString flair = kindFlair(post.kind);
    data["link_flair_text"] = flair;
    data["link_flair_richtext"] = QJsonArray{QJsonObject{{"e", "text"}, {"t", flair}}};
    data["link_flair_type"] = "richtext";
}

}  // namespace

// The seed in hexadecimal forms the path, followed by size and file type, so every rendition of
// one picture shares a prefix.
QString DemoJson::pictureUrl(const DemoPicture& picture, int width, int height,
                             const char* type) const {
    return addresses_.images + "/img/" + QString::number(picture.seed, 16) + "/" +
           QString::number(width) + "x" + QString::number(height) + "." + type;
}

// The comments-page path ends in a slug of the title and a slash, and comment permalinks append
// their own id to it.
QString DemoJson::permalink(const DemoPost& post) const {
    const auto& s = world_.subreddits()[std::size_t(post.subreddit)];
    return "/r/" + text(s.name) + "/comments/" + text(post.id) + "/" +
           text(DemoText::slug(post.title)) + "/";
}

// after is null when there is no further page, before is always null, and dist counts the
// children.
QJsonObject DemoJson::listing(const QJsonArray& children, const std::optional<std::string>& after) {
    QJsonObject data{{"after", after ? QJsonValue(text(*after)) : QJsonValue()},
                     {"before", QJsonValue::Null},
                     {"dist", children.size()},
                     {"modhash", ""},
                     {"geo_filter", ""},
                     {"children", children}};
    return QJsonObject{{"kind", "Listing"}, {"data", data}};
}

// resolutions lists only renditions narrower than the picture. When the picture is no wider than
// 108, it falls back to the source alone, so the list is never empty.
QJsonObject DemoJson::preview(const DemoPicture& picture) const {
    QJsonArray resolutions;
    for (int width : renditionWidths) {
        if (width >= picture.width) break;
        const int height = scaled(picture.height, width, picture.width);
        resolutions.append(QJsonObject{{"url", pictureUrl(picture, width, height, "jpg")},
                                       {"width", width},
                                       {"height", height}});
    }
    const QJsonObject source{{"url", pictureUrl(picture, picture.width, picture.height, "jpg")},
                             {"width", picture.width},
                             {"height", picture.height}};
    if (resolutions.isEmpty()) resolutions.append(source);
    QJsonObject image{{"source", source},
                      {"resolutions", resolutions},
                      {"variants", QJsonObject()},
                      {"id", pictureId(picture)}};
    return QJsonObject{{"images", QJsonArray{image}}, {"enabled", true}};
}

// One entry per gallery picture, keyed by pictureId. y, x and u hold height, width and address, in
// p for each smaller rendition and in s for the full picture. Unlike preview, p stays empty for a
// picture no wider than 108.
QJsonObject DemoJson::galleryMetadata(const DemoPost& post) const {
    QJsonObject metadata;
    for (const auto& picture : post.pictures) {
        QJsonArray renditions;
        for (int width : renditionWidths) {
            if (width >= picture.width) break;
            const int height = scaled(picture.height, width, picture.width);
            renditions.append(QJsonObject{
                {"y", height}, {"x", width}, {"u", pictureUrl(picture, width, height, "jpg")}});
        }
        const QString id = pictureId(picture);
        metadata[id] = QJsonObject{
            {"status", "valid"},
            {"e", "Image"},
            {"m", "image/jpg"},
            {"p", renditions},
            {"s", QJsonObject{{"y", picture.height},
                              {"x", picture.width},
                              {"u", pictureUrl(picture, picture.width, picture.height, "jpg")}}},
            {"id", id}};
    }
    return metadata;
}

// Hosted video gets a fixed five-second 640×360 clip under the web address. Every other kind
// becomes a YouTube embed whose thumbnail is the first picture, so post.pictures must not be
// empty.
QJsonObject DemoJson::media(const DemoPost& post) const {
    if (post.kind == PostKind::hostedVideo) {
        const QString clip = addresses_.web + "/video/clip/";
        return QJsonObject{
            {"reddit_video", QJsonObject{{"bitrate_kbps", 1200},
                                         {"fallback_url", clip + "CMAF_360.mp4?source=fallback"},
                                         {"has_audio", true},
                                         {"height", 360},
                                         {"width", 640},
                                         {"scrubber_media_url", clip + "CMAF_96.mp4"},
                                         {"dash_url", clip + "DASHPlaylist.mpd"},
                                         {"duration", 5},
                                         {"hls_url", hlsUrl()},
                                         {"is_gif", false},
                                         {"transcoding_status", "completed"}}}};
    }
    // The video id is the query field after the first '=', so a query of v=abc gives abc.
    const QString videoId = QUrl(text(post.externalUrl)).query().section('=', 1);
    const QString title = text(post.title);
    // The title is HTML-escaped because it lands inside a quoted attribute of the iframe markup.
    QString html = "<iframe width=\"356\" height=\"200\" src=\"https://www.youtube.com/embed/" +
                   videoId +
                   "?feature=oembed&enablejsapi=1\" frameborder=\"0\" allow=\"autoplay; "
                   "encrypted-media; picture-in-picture\" allowfullscreen title=\"" +
                   title.toHtmlEscaped() + "\"></iframe>";
    const auto& thumb = post.pictures.front();
    return QJsonObject{
        {"type", "youtube.com"},
        {"oembed",
         QJsonObject{{"provider_url", "https://www.youtube.com/"},
                     {"version", "1.0"},
                     {"title", title},
                     {"type", "video"},
                     {"thumbnail_width", thumb.width},
                     {"height", 200},
                     {"width", 356},
                     {"html", html},
                     {"author_name", "Demo Channel"},
                     {"provider_name", "YouTube"},
                     {"thumbnail_url", pictureUrl(thumb, thumb.width, thumb.height, "jpg")},
                     {"thumbnail_height", thumb.height},
                     {"author_url", "https://www.youtube.com/@demo-channel"}}}};
}

// Spoiler posts and posts without pictures get a keyword and null sizes. Otherwise the first
// picture is scaled so its longer side is 140. Example: 1200×900 scales by 140 / 1200 to 140×105.
void DemoJson::setThumbnail(QJsonObject& data, const DemoPost& post) const {
    if (post.spoiler) {
        data["thumbnail"] = "spoiler";
    } else if (post.pictures.empty()) {
        data["thumbnail"] = "self";
    } else {
        const auto& picture = post.pictures.front();
        const double scale = double(thumbnailSide) / std::max(picture.width, picture.height);
        const int width = std::max(1, int(std::lround(picture.width * scale)));
        const int height = std::max(1, int(std::lround(picture.height * scale)));
        data["thumbnail"] = pictureUrl(picture, width, height, "png");
        data["thumbnail_width"] = width;
        data["thumbnail_height"] = height;
        return;
    }
    data["thumbnail_width"] = QJsonValue::Null;
    data["thumbnail_height"] = QJsonValue::Null;
}

// Builds a t3 thing's data. ups and score both include the recorded vote, so an upvote on 100
// shows 101 with likes true, and downs is always 0. selftext_html and suggested_sort stay null.
QJsonObject DemoJson::linkData(const DemoPost& post) const {
    const auto& s = world_.subreddits()[std::size_t(post.subreddit)];
    const QString fullName = "t3_" + text(post.id);
    const int vote = votes_.direction(fullName.toStdString());
    const QString link = permalink(post);

    QJsonObject data;
    data["id"] = text(post.id);
    data["name"] = fullName;
    data["title"] = text(post.title);
    data["author"] = text(post.author);
    if (!post.authorId.empty()) data["author_fullname"] = "t2_" + text(post.authorId);
    data["author_flair_text"] = QJsonValue::Null;
    data["author_flair_richtext"] = QJsonArray();
    data["author_flair_type"] = "text";
    data["author_flair_text_color"] = QJsonValue::Null;
    data["author_flair_background_color"] = QJsonValue::Null;
    data["created_utc"] = post.createdUtc;
    data["created"] = post.createdUtc;
    data["subreddit"] = text(s.name);
    data["subreddit_id"] = "t5_" + text(s.id);
    data["subreddit_name_prefixed"] = "r/" + text(s.name);
    data["subreddit_subscribers"] = double(s.subscribers);
    data["subreddit_type"] = "public";
    data["permalink"] = link;
    data["archived"] = s.refusesVotes;
    data["locked"] = false;
    data["pinned"] = false;
    data["stickied"] = post.stickied;
    data["is_crosspostable"] = true;
    data["num_crossposts"] = 0;
    data["num_comments"] = post.commentCount;
    data["over_18"] = post.over18;
    data["spoiler"] = post.spoiler;
    data["ups"] = double(post.ups + vote);
    data["downs"] = 0;
    data["score"] = double(post.ups + vote);
    data["upvote_ratio"] = post.upvoteRatio;
    data["likes"] = vote == 0 ? QJsonValue() : QJsonValue(vote > 0);
    data["selftext"] = text(post.selftext);
    data["selftext_html"] = QJsonValue::Null;
    data["is_self"] = post.kind == PostKind::text;
    data["is_video"] = post.kind == PostKind::hostedVideo;
    data["media"] = QJsonValue::Null;
    data["secure_media"] = QJsonValue::Null;
    data["media_embed"] = QJsonObject();
    data["suggested_sort"] = QJsonValue::Null;
    // The showcase names each kind; elsewhere a flair now and then.
    const bool showcase = &post - world_.posts().data() < DemoWorld::showcaseCount;
    // The showcase test measures the post's position in world_.posts() by pointer arithmetic, so
    // post must be an element of that vector. Outside the showcase, posts whose seed is a multiple
    // of 5 get a flair.
    setFlair(data, post, showcase || post.seed % 5 == 0);
    setThumbnail(data, post);

    const QString web = addresses_.web;
    // Every kind but text reads post.pictures.front(), so those posts need at least one picture.
    switch (post.kind) {
        case PostKind::text:
            data["url"] = web + link;
            data["domain"] = "self." + text(s.name);
            break;
        case PostKind::image: {
            const auto& picture = post.pictures.front();
            data["url"] = pictureUrl(picture, picture.width, picture.height, "jpg");
            // An image post's domain is the host of the images address, not the web address.
            data["domain"] = QUrl(addresses_.images).host();
            data["post_hint"] = "image";
            data["preview"] = preview(picture);
            break;
        }
        case PostKind::gallery: {
            // Item ids are the post seed modulo 100000000 plus the picture's position, so one
            // post's items are consecutive.
            data["url"] = web + "/gallery/" + text(post.id);
            data["domain"] = QUrl(web).host();
            data["is_gallery"] = true;
            QJsonArray items;
            for (std::size_t i = 0; i < post.pictures.size(); ++i) {
                items.append(QJsonObject{{"media_id", pictureId(post.pictures[i])},
                                         {"id", double(post.seed % 100000000 + i)},
                                         {"caption", ""}});
            }
            data["gallery_data"] = QJsonObject{{"items", items}};
            data["media_metadata"] = galleryMetadata(post);
            break;
        }
        case PostKind::hostedVideo:
            // The service's own video host names the kind; the playlist itself is served here.
            data["url"] = "https://v.redd.it/" + text(post.id);
            data["domain"] = "v.redd.it";
            data["post_hint"] = "hosted:video";
            // media and secure_media hold equal objects built by two separate calls.
            data["media"] = media(post);
            data["secure_media"] = media(post);
            data["preview"] = preview(post.pictures.front());
            break;
        case PostKind::youtube:
            data["url"] = text(post.externalUrl);
            data["domain"] = "youtube.com";
            data["post_hint"] = "rich:video";
            data["media"] = media(post);
            data["secure_media"] = media(post);
            data["preview"] = preview(post.pictures.front());
            break;
        case PostKind::link:
            data["url"] = text(post.externalUrl);
            // A link post's domain is the host of its external address.
            data["domain"] = QUrl(text(post.externalUrl)).host();
            data["post_hint"] = "link";
            data["preview"] = preview(post.pictures.front());
            break;
    }
    // Every non-text post repeats its url as url_overridden_by_dest.
    if (post.kind != PostKind::text) data["url_overridden_by_dest"] = data["url"];
    return data;
}

QJsonObject DemoJson::link(const DemoPost& post) const {
    return QJsonObject{{"kind", "t3"}, {"data", linkData(post)}};
}

// public_description repeats the title, both HTML descriptions are null, and icon_img is empty.
QJsonObject DemoJson::subreddit(const DemoSubreddit& s) const {
    QJsonObject data{{"id", text(s.id)},
                     {"name", "t5_" + text(s.id)},
                     {"display_name", text(s.name)},
                     {"display_name_prefixed", "r/" + text(s.name)},
                     {"title", text(s.title)},
                     {"description", text(s.description)},
                     {"description_html", QJsonValue::Null},
                     {"public_description", text(s.title)},
                     {"public_description_html", QJsonValue::Null},
                     {"subscribers", double(s.subscribers)},
                     {"created_utc", s.createdUtc},
                     {"created", s.createdUtc},
                     {"url", "/r/" + text(s.name) + "/"},
                     {"over18", s.over18},
                     {"subreddit_type", "public"},
                     {"user_is_subscriber", s.subscribed},
                     {"icon_img", ""}};
    return QJsonObject{{"kind", "t5"}, {"data", data}};
}

}  // namespace Tavrin::Demo
