/*
 * Holds a post's content as a variant of five payloads. Values are built only through the static
 * factories and read through kind() and the accessors that return a pointer per case. kind() casts
 * the variant index straight to Case, so the order of Case must match the order of the variant's
 * alternatives.
 */
#pragma once

#include <QUrl>
#include <string>
#include <variant>
#include <vector>

#include "Tavrin/presentation/VideoContent.h"

namespace Tavrin {

// What a post shows besides its title: an image, a gallery, a video, a link preview or its
// own Markdown text.
class ContentType {
public:
    enum class Case { image, gallery, video, link, text };

    struct Image {
        QUrl url;
        friend bool operator==(const Image&, const Image&) = default;
    };
    struct Gallery {
        std::vector<QUrl> urls;  // in gallery order
        friend bool operator==(const Gallery&, const Gallery&) = default;
    };
    struct Video {
        VideoContent content;
        friend bool operator==(const Video&, const Video&) = default;
    };
    struct Link {
        QUrl url;
        friend bool operator==(const Link&, const Link&) = default;
    };
    struct Text {
        std::string markdown;  // possibly empty
        friend bool operator==(const Text&, const Text&) = default;
    };

    static ContentType image(QUrl url) { return ContentType(Image{std::move(url)}); }
    static ContentType gallery(std::vector<QUrl> urls) {
        return ContentType(Gallery{std::move(urls)});
    }
    static ContentType video(VideoContent content) {
        return ContentType(Video{std::move(content)});
    }
    static ContentType link(QUrl url) { return ContentType(Link{std::move(url)}); }
    static ContentType text(std::string markdown) { return ContentType(Text{std::move(markdown)}); }

    // Image is index 0 and Text index 4, matching image and text in Case; reordering either list
    // alone would misreport the kind.
    Case kind() const { return Case(value_.index()); }
    // Each accessor returns null unless the value holds that case, so check kind() or the pointer
    // before use.
    const Image* asImage() const { return std::get_if<Image>(&value_); }
    const Gallery* asGallery() const { return std::get_if<Gallery>(&value_); }
    const Video* asVideo() const { return std::get_if<Video>(&value_); }
    const Link* asLink() const { return std::get_if<Link>(&value_); }
    const Text* asText() const { return std::get_if<Text>(&value_); }

    // "image(https://…)", "gallery[2](…, …)", "video(youtube https://…)", "text(12 bytes)": for
    // logs and test failures.
    std::string description() const;

    // Two contents are equal only when they hold the same case with equal payloads.
    friend bool operator==(const ContentType&, const ContentType&) = default;

private:
    using Value = std::variant<Image, Gallery, Video, Link, Text>;
    // Private, so every value comes from one of the factories.
    explicit ContentType(Value value) : value_(std::move(value)) {}

    Value value_;
};

}  // namespace Tavrin
