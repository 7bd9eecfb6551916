#pragma once

#include <QImage>
#include <QUrl>
#include <memory>

#include "Basalt/stream/Single.h"
#include "Tavrin/sync/ImageError.h"

namespace Tavrin {

using ImageSingle = Basalt::Single<QImage, ImageError>;

// Loads remote pictures for the views.
class ImageServiceType {
public:
    virtual ~ImageServiceType() = default;
    // One image for the address, delivered on the main thread; a test-data address is drawn at
    // once, on the subscribing thread.
    virtual ImageSingle loadImage(const QUrl& url) = 0;
};

class HasImageService {
public:
    virtual ~HasImageService() = default;
    virtual std::shared_ptr<ImageServiceType> imageService() const = 0;
};

}  // namespace Tavrin
