#pragma once

#include <memory>

#include "Tavrin/sync/ImageServiceType.h"
#include "Tavrin/ui/media/ImageGalleryView.h"
#include "Tavrin/ui/support/BaseView.h"

namespace Tavrin {

// The header's gallery on the media background, filling it edge to edge.
class PostDetailMediaGalleryView : public BaseView {
    Q_OBJECT

public:
    explicit PostDetailMediaGalleryView(std::shared_ptr<ImageServiceType> imageService,
                                        QWidget* parent = nullptr);

    ImageGalleryView* galleryView() const { return galleryView_; }

private:
    ImageGalleryView* galleryView_;
};

}  // namespace Tavrin
