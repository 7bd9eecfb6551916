/*
 * Places an image gallery on the same media background as the single-picture header, with no
 * margins, so the gallery fills the view edge to edge.
 */
#include "Tavrin/ui/media/PostDetailMediaGalleryView.h"

#include <QVBoxLayout>

#include "Tavrin/ui/media/PostDetailMediaImageView.h"

namespace Tavrin {

PostDetailMediaGalleryView::PostDetailMediaGalleryView(
    std::shared_ptr<ImageServiceType> imageService, QWidget* parent)
    : BaseView(BaseView::named(PostDetailMediaImageView::backgroundColorName), parent),
      galleryView_(new ImageGalleryView(std::move(imageService), this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(galleryView_);
}

}  // namespace Tavrin
