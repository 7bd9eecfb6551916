#pragma once

#include <QString>
#include <cstdint>
#include <memory>

#include "Tavrin/sync/ImageDecoding.h"
#include "Tavrin/sync/ImageServiceType.h"

namespace Threadwork::Http {
class Session;
}

namespace Tavrin {

// Where fetched image bytes are kept between runs, and how much of them.
struct ImageCacheSettings {
    // The HTTP disk cache evicts the oldest entries beyond this.
    static constexpr std::int64_t defaultSizeBytes = 256LL * 1024 * 1024;

    QString directory;
    std::int64_t sizeBytes = defaultSizeBytes;

    // "<XDG cache location>/images". The folder and what the cache keeps in it are readable
    // by the user only.
    static ImageCacheSettings standard();
};

// Loads pictures over HTTP with a disk cache that honours the responses' cache headers. Every
// call is a request of its own; only the HTTP cache reuses bytes. Decoding runs on the thread
// pool, and the result arrives on the main thread. Addresses of the test-data host are drawn,
// not fetched.
class ImageService final : public ImageServiceType {
public:
    explicit ImageService(ImageCacheSettings cache = ImageCacheSettings::standard(),
                          std::int64_t allocationLimitBytes = imageAllocationLimitBytes);
    ~ImageService() override;

    ImageSingle loadImage(const QUrl& url) override;

private:
    ImageSingle fetch(const QUrl& url) const;
    ImageSingle placeholder(const QUrl& url) const;

    std::shared_ptr<Threadwork::Http::Session> session_;
    std::int64_t allocationLimitBytes_;
};

}  // namespace Tavrin
