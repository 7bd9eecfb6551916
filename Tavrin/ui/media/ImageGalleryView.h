#pragma once

#include <QImage>
#include <QList>
#include <QUrl>
#include <QWidget>
#include <memory>
#include <vector>

#include "Basalt/stream/Cancellable.h"
#include "Tavrin/presentation/NamedImages.h"
#include "Tavrin/sync/ImageServiceType.h"
#include "Tavrin/ui/media/GuidedScrollView.h"

class QHBoxLayout;

namespace Tavrin {

// One page of a gallery: a picture fitted into it, or the placeholder.
class GalleryPageView : public QWidget {
    Q_OBJECT

public:
    GalleryPageView(NamedImages images, QWidget* parent);

    void setImage(QImage image);
    const QImage& image() const { return image_; }
    bool showsPlaceholder() const { return image_.isNull(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    NamedImages images_;
    QImage image_;
};

// A gallery's pictures side by side, one gallery-wide page each, scrolled sideways. Each page
// shows the named "placeholder" until its picture arrives; pictures are applied as they come,
// in any order.
class ImageGalleryView : public QWidget {
    Q_OBJECT

public:
    explicit ImageGalleryView(std::shared_ptr<ImageServiceType> imageService,
                              QWidget* parent = nullptr);
    ~ImageGalleryView() override;

    // Drops the pages and their loads, and builds a page per address, in order.
    void setImageUrls(QList<QUrl> urls);
    const QList<QUrl>& imageUrls() const { return imageUrls_; }

    int pageCount() const { return int(pages_.size()); }
    GalleryPageView* page(int index) const { return pages_.at(std::size_t(index)); }
    GuidedScrollView* scrollView() const { return scrollView_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void clearPages();
    void sizePages();

    std::shared_ptr<ImageServiceType> imageService_;
    NamedImages images_ = NamedImages::fromResources();
    QList<QUrl> imageUrls_;
    GuidedScrollView* scrollView_;
    QWidget* contentView_;
    QHBoxLayout* contentStack_;
    std::vector<GalleryPageView*> pages_;
    Basalt::DisposeBag disposables_;
};

}  // namespace Tavrin
