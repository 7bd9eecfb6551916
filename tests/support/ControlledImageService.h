#pragma once

#include <QUrl>
#include <vector>

#include "Tavrin/sync/ImageServiceType.h"

namespace TestSupport {

// An image service whose loads the test finishes, in any order.
class ControlledImageService final : public Tavrin::ImageServiceType {
public:
    struct Load {
        QUrl url;
        Tavrin::ImageSingle::Emitter emitter;
    };

    Tavrin::ImageSingle loadImage(const QUrl& url) override {
        ++calls;
        return Tavrin::ImageSingle([this, url](Tavrin::ImageSingle::Emitter out) {
            started.push_back({url, out});
        });
    }

    int calls = 0;
    std::vector<Load> started;
};

}  // namespace TestSupport
