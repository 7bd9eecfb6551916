/*
 * Builds one-line descriptions of a ContentType for logs and test output. URLs are written fully
 * percent-encoded and text bodies are quoted and cut to 40 bytes. Videos show their hosted stream
 * with its size, or their YouTube address, followed by the fallback address.
 */
#include "Tavrin/presentation/ContentType.h"

namespace Tavrin {
namespace {

std::string address(const QUrl& url) {
    return url.toString(QUrl::FullyEncoded).toStdString();
}

// Long bodies are cut: the description is for reading, not for comparing.
std::string excerpt(const std::string& text) {
    constexpr std::size_t shown = 40;
    if (text.size() <= shown) return '"' + text + '"';
    // The cut counts bytes, not characters: a 100-byte body shows its first 40 bytes, an ellipsis
    // and "(100 bytes)".
    return '"' + text.substr(0, shown) + "…\" (" + std::to_string(text.size()) + " bytes)";
}

std::string describe(const VideoContent& content) {
    if (const auto* hosted = content.redditVideo()) {
        return "redditVideo " + address(hosted->hlsUrl) + " " +
               std::to_string(int(hosted->size.width())) + "x" +
               std::to_string(int(hosted->size.height()));
    }
    return "youtube " + address(content.youtube()->url);
}

}  // namespace

std::string ContentType::description() const {
    switch (kind()) {
        case Case::image:
            return "image(" + address(asImage()->url) + ")";
        case Case::gallery: {
            std::string out = "gallery[" + std::to_string(asGallery()->urls.size()) + "](";
            for (std::size_t i = 0; i < asGallery()->urls.size(); ++i)
                out += (i ? ", " : "") + address(asGallery()->urls[i]);
            return out + ")";
        }
        case Case::video:
            return "video(" + describe(asVideo()->content) + ", fallback " +
                   address(asVideo()->content.fallbackUrl) + ")";
        case Case::link:
            return "link(" + address(asLink()->url) + ")";
        case Case::text:
            return "text(" + excerpt(asText()->markdown) + ")";
    }
    // Reached only for a Case value outside the five labels of the switch.
    return {};
}

}  // namespace Tavrin
