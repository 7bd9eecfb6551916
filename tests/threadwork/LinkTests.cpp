#include <gtest/gtest.h>

#include "Threadwork/model/Link.h"
#include "Threadwork/model/Listing.h"
#include "support/Fixtures.h"

using namespace Threadwork;
using Basalt::JSON;
using Basalt::JSONObject;

namespace {

// A real link object from a recording, to be edited member by member.
JSONObject recordedLink() {
    // The fixture is read once per run. recordedLink returns a copy of the object, so edits made
    // in one test never reach another.
    static const JSON listing =
        Basalt::readJSON(TestSupport::fixture("listing-popular-hot-01.json")).value();
    // This walks data.children to the first child; the dereferences and value() rely on the
    // fixture having that shape.
    const auto& children =
        *listing.asObject()->find("data")->asObject()->find("children")->asArray();
    return *children.front().asObject()->find("data")->asObject();
}

JSON parse(const char* text) {
    return Basalt::readJSON(text).value();
}

Basalt::Result<Link, Basalt::DecodingError> decodeWith(
    std::initializer_list<std::pair<const char*, JSON>> changes,
    std::initializer_list<const char*> removals = {}) {
    JSONObject object = recordedLink();
    // Changes are applied before removals, so a key that is both set and removed ends up absent.
    for (const auto& [key, value] : changes) object.set(key, value);
    // Removal copies every key not listed into a new object, since removals holds raw C strings
    // that are compared by text.
    JSONObject kept;
    for (const auto& [key, value] : object) {
        if (std::find_if(removals.begin(), removals.end(),
                         [&](const char* r) { return key == r; }) == removals.end()) {
            kept.set(key, value);
        }
    }
    // The object is written back to text so the link goes through the same decode path as a
    // response body.
    return Basalt::decode<Link>(Basalt::writeJSON(JSON(kept)));
}

Link linkWith(std::initializer_list<std::pair<const char*, JSON>> changes,
              std::initializer_list<const char*> removals = {}) {
    auto link = decodeWith(changes, removals);
    // A failed decode fails the current test and yields a default Link, so the rest of the test
    // still runs. The streamed error text is only evaluated on failure.
    EXPECT_TRUE(link.ok()) << link.error().description();
    return link.ok() ? link.value() : Link();
}

std::string validationText(const Link& link) {
    auto e = link.validate();
    // An empty string means validation passed, so comparing against text separates "no problem"
    // from "wrong message".
    return e ? e->debugDescription : "";
}

TEST(Link, RecordedLinkReadsWithRawDataAndValidates) {
    Link link = linkWith({});
    auto problem = link.validate();
    EXPECT_FALSE(problem) << problem->localizedDescription();
    ASSERT_TRUE(link.rawData);
    // rawData keeps the object as received, and parsing it back equals the recorded object.
    EXPECT_EQ(Basalt::readJSON(link.rawData->view()).value(), JSON(recordedLink()));
    EXPECT_EQ(link.name.type, ThingType::Case::link);
}

TEST(Link, AuthorRules) {
    // A missing author_fullname passes only when the author is '[deleted]'. Any other author gives
    // an error whose context is the link's permalink.
    Link deleted = linkWith({{"author", JSON("[deleted]")}}, {"author_fullname"});
    EXPECT_FALSE(deleted.validate());
    Link other = linkWith({{"author", JSON("someone")}}, {"author_fullname"});
    EXPECT_EQ(validationText(other),
              "author_fullname is nil, expected author to be '[deleted'] but got 'someone'");
    EXPECT_EQ(other.validate()->context, other.permalink);
}

TEST(Link, NameOfAnotherKind) {
    // The t1 prefix parses as a comment ThingId, so decoding succeeds and only validate reports
    // the wrong kind.
    Link link = linkWith({{"name", JSON("t1_abc")}});
    EXPECT_EQ(validationText(link),
              R"(name is 'ThingId(type: comment (raw: 't1'), identifier: "abc")', expected 't3')");
}

TEST(Link, Thumbnails) {
    struct Row {
        const char* text;
        ThumbnailURL::Case kind;
    };
    // Each special word maps to a kind with no URL, and the empty string counts as default.
    for (const auto& row :
         {Row{"self", ThumbnailURL::Case::self}, Row{"default", ThumbnailURL::Case::default_},
          Row{"", ThumbnailURL::Case::default_}, Row{"spoiler", ThumbnailURL::Case::spoiler}}) {
        Link link = linkWith({{"thumbnail", JSON(row.text)}});
        EXPECT_EQ(link.thumbnail.kind(), row.kind) << row.text;
        EXPECT_FALSE(link.thumbnail.url());
    }
    // A URL containing a space still decodes into a usable URL instead of failing.
    Link spaced = linkWith({{"thumbnail", JSON("https://b.thumbs.example/a b.jpg")}});
    ASSERT_TRUE(spaced.thumbnail.url());
    EXPECT_TRUE(spaced.thumbnail.url()->url());
}

TEST(Link, VocabularyIsReportedNotFatal) {
    Link hint = linkWith({{"post_hint", JSON("gallery")}});
    ASSERT_TRUE(hint.post_hint);
    EXPECT_EQ(hint.post_hint->rawValue(), "gallery");
    EXPECT_EQ(hint.validate()->kind, ValidationError::Kind::todo);
    EXPECT_EQ(validationText(hint), "unknown post_hint value 'gallery'");

    Link flair = linkWith({{"link_flair_richtext", parse(R"([{"t": "x"}])")}});
    EXPECT_EQ(validationText(flair), "*_flair_rich_text[].e got unknown value '<none>'");

    // An empty colour string reads as the none case.
    Link noColour = linkWith({{"link_flair_text_color", JSON("")}});
    EXPECT_EQ(noColour.link_flair_text_color, FlairTextColor::Case::none);

    Link sort = linkWith({{"suggested_sort", JSON("qa")}});
    EXPECT_EQ(*sort.suggested_sort, CommentSortOrder::Case::qa);
}

TEST(Link, PreviewShape) {
    const char* image =
        R"({"id": "i", "resolutions": [{"width": 1, "height": 1, "url": "https://i.example/a"}],
        "source": {"width": 2, "height": 2, "url": "https://i.example/b"}})";
    std::string two = std::string(R"({"enabled": true, "images": [)") + image + "," + image + "]}";
    EXPECT_EQ(validationText(linkWith({{"preview", parse(two.c_str())}})),
              "got preview with 2 images");
    const char* empty = R"({"enabled": true, "images": [{"id": "i", "resolutions": [],
        "source": {"width": 2, "height": 2, "url": "https://i.example/b"}}]})";
    Link link = linkWith({{"preview", parse(empty)}});
    EXPECT_EQ(validationText(link), "got empty preview.image[0].resolutions");
    EXPECT_EQ(link.validate()->kind, ValidationError::Kind::inconsistency);
    Link none = linkWith({{"preview", parse(R"({"enabled": true, "images": []})")}});
    ASSERT_TRUE(none.validate());
    EXPECT_EQ(none.validate()->kind, ValidationError::Kind::todo);
    EXPECT_EQ(validationText(none), "got preview with 0 images");
}

TEST(Link, GalleryAgainstMetadata) {
    // gallery_data lists media ids b then a. The message shows both sides sorted, so order does
    // not matter but a different key does.
    const char* gallery = R"({"items": [{"id": 1, "media_id": "b"}, {"id": 2, "media_id": "a"}]})";
    auto item = [](const char* id) {
        return std::string(R"({"e": "Image", "id": ")") + id +
               R"(", "status": "valid", "p": [], "s": {"u": "https://i.example/x", "x": 1, "y": 1}})";
    };
    std::string ab = "{\"a\": " + item("a") + ", \"b\": " + item("b") + "}";
    std::string ac = "{\"a\": " + item("a") + ", \"c\": " + item("c") + "}";
    EXPECT_FALSE(linkWith({{"gallery_data", parse(gallery)}, {"media_metadata", parse(ab.c_str())}})
                     .validate());
    EXPECT_EQ(
        validationText(
            linkWith({{"gallery_data", parse(gallery)}, {"media_metadata", parse(ac.c_str())}})),
        R"(gallery_data[].media_id does not match media_metadata.keys: ["a", "b"] and ["a", "c"])");
    // The keys match, but the entry under 'a' declares id 'z'; this is caught separately from the
    // key comparison.
    std::string wrongId = "{\"a\": " + item("z") + ", \"b\": " + item("b") + "}";
    EXPECT_EQ(validationText(linkWith(
                  {{"gallery_data", parse(gallery)}, {"media_metadata", parse(wrongId.c_str())}})),
              "media_metadata[a] has different id 'z'");
}

TEST(Link, ReadFailures) {
    // A negative num_comments fails as corrupted data. A missing link_flair_richtext fails as a
    // missing key, so that field is required.
    auto negative = decodeWith({{"num_comments", parse("-1")}});
    ASSERT_FALSE(negative.ok());
    EXPECT_EQ(negative.error().kind, Basalt::DecodingError::Kind::dataCorrupted);
    auto missing = decodeWith({}, {"link_flair_richtext"});
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().kind, Basalt::DecodingError::Kind::keyNotFound);
}

TEST(Media, ChoosesByType) {
    const char* oembed = R"({"html": "<iframe>", "provider_name": "YouTube",
        "provider_url": "https://www.youtube.com/", "type": "video", "version": "1.0"})";
    auto media = [&](const char* type) {
        // The type JSON is spliced in raw, so callers pass quoted strings for string types.
        std::string text = std::string(R"({"type": )") + type + R"(, "oembed": )" + oembed + "}";
        return Basalt::decode<Media>(text);
    };
    auto youtube = media(R"("youtube.com")");
    ASSERT_TRUE(youtube.ok());
    ASSERT_TRUE(youtube->oembed());
    EXPECT_EQ(youtube->oembed()->provider_name, ProviderName::Case::youtube);
    // An embed is a type that ends with "." and the domain; the bare domain is not one.
    for (const char* type : {R"("artist.bandcamp.com")", R"(".bandcamp.com")"}) {
        auto embed = media(type);
        ASSERT_TRUE(embed.ok()) << type;
        EXPECT_TRUE(embed->oembed()) << type;
    }
    for (const char* type : {"bandcamp.com", "xbandcamp.com", "bandcamp.com.example"}) {
        auto other = media(("\"" + std::string(type) + "\"").c_str());
        ASSERT_TRUE(other.ok()) << type;
        ASSERT_TRUE(other->unknown()) << type;
        EXPECT_EQ(other->unknown()->type, type);
    }
    // An unrecognised host decodes as unknown, and validate reports it with context 'media'.
    auto host = media(R"("i.imghost.example")");
    EXPECT_EQ(host->validate()->context, "media");
    EXPECT_EQ(host->validate()->debugDescription, "got unknown type 'i.imghost.example'");
}

TEST(Media, ATypeOfTheWrongKindCountsAsNone) {
    // No type to go by: the hosted video is read, and without one the media fails for it.
    auto numeric = Basalt::decode<Media>(R"({"type": 5, "oembed": {}})");
    ASSERT_FALSE(numeric.ok());
    EXPECT_EQ(numeric.error().kind, Basalt::DecodingError::Kind::keyNotFound);
    EXPECT_EQ(numeric.error().subject, "reddit_video");

    auto video = Basalt::decode<Media>(R"({"type": 5, "reddit_video": {
        "dash_url": "https://v.example/DASH.mpd", "hls_url": "https://v.example/HLS.m3u8",
        "duration": 3, "fallback_url": "https://v.example/F.mp4", "is_gif": false,
        "scrubber_media_url": "https://v.example/S.mp4", "transcoding_status": "completed",
        "width": 640, "height": 360}})");
    ASSERT_TRUE(video.ok()) << video.error().description();
    ASSERT_TRUE(video->redditVideo());
    EXPECT_EQ(video->redditVideo()->duration, 3);
}

TEST(Media, WrittenVideosAndEmbedsReadBackEqual) {
    RedditVideo video;
    // The fallback URL with a space must come back through encode and decode with the same raw
    // value.
    video.dash_url = Basalt::SafeURL("https://v.example/DASH.mpd");
    video.hls_url = Basalt::SafeURL("https://v.example/HLS.m3u8");
    video.fallback_url = Basalt::SafeURL("https://v.example/a b.mp4");
    // An unknown transcoding status round-trips as its raw text and is reported by validate.
    video.transcoding_status = TranscodingStatus::fromRawValue("processing");
    video.duration = 12;
    video.width = 640;
    auto back = Basalt::decode<RedditVideo>(Basalt::encode(video));
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back->fallback_url.rawValue(), video.fallback_url.rawValue());
    EXPECT_EQ(back->transcoding_status.rawValue(), "processing");
    EXPECT_EQ(back->validate()->debugDescription,
              "transcoding_status got unknown value 'processing'");

    for (const char* provider :
         {"Gfycat", "Imgur", "YouTube", "Twitter", "RedGIFS", "Streamable", "Spotify", "SoundCloud",
          "Twitch.tv", "Vimeo", "ArcGIS StoryMaps", "Someone Else"}) {
        OEmbed embed;
        // Every listed provider, known or not, keeps its raw name through encode and decode.
        // Optional fields left unset stay absent.
        embed.provider_name = ProviderName::fromRawValue(provider);
        embed.type = OEmbedType::fromRawValue("rich");
        embed.title = "t";
        auto read = Basalt::decode<OEmbed>(Basalt::encode(embed));
        ASSERT_TRUE(read.ok()) << provider;
        EXPECT_EQ(read->provider_name.rawValue(), provider);
        EXPECT_EQ(read->title, "t");
        EXPECT_FALSE(read->author_name);
    }
    OEmbed bandcamp;
    // 'BandCamp' in this spelling still maps to the bandcamp case. Encoding writes the lowercase
    // name and emits no null for unset fields.
    bandcamp.provider_name = ProviderName::fromRawValue("BandCamp");
    EXPECT_EQ(bandcamp.provider_name, ProviderName::Case::bandcamp);
    EXPECT_NE(Basalt::encode(bandcamp).find(R"("provider_name":"bandcamp")"), std::string::npos);
    EXPECT_EQ(Basalt::encode(bandcamp).find("null"), std::string::npos);
}

TEST(MediaMetadata, UnknownEntriesAndStatuses) {
    auto none = Basalt::decode<MediaMetadataItem>(R"({"status": "valid"})").value();
    EXPECT_EQ(none.validate()->debugDescription, "media_metadata[].e got unknown value '<none>'");
    auto odd = Basalt::decode<MediaMetadataItem>(
        R"({"e": "Image", "id": "a", "status": "odd", "p": [], "s": {"u": "https://x.example/", "x": 1, "y": 1}})");
    ASSERT_TRUE(odd.ok());
    EXPECT_EQ(odd->validate()->context, "media_metadata");
    EXPECT_EQ(odd->validate()->kind, ValidationError::Kind::todo);
}

}  // namespace
