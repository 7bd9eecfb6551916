/*
 * Lays gallery pages side by side in a content widget inside a sideways-only scroll view, one page
 * per address, each the size of the viewport. setImageUrls tears down the old pages and their
 * loads, builds and sizes the new pages, and then subscribes one load per page. A result reaches
 * its page through a guarded pointer, so a page deleted meanwhile is skipped. Resizing sizes every
 * page and the content width again.
 */
#include "Tavrin/ui/media/ImageGalleryView.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QVBoxLayout>

#include "Tavrin/presentation/ColorScheme.h"

namespace Tavrin {
namespace {

// The picture fitted into the rectangle, centred.
QRectF fitted(QSizeF picture, const QRectF& into) {
    // An empty size gives an empty rectangle, which the placeholder path checks for.
    if (picture.isEmpty()) return {};
    const QSizeF size = picture.scaled(into.size(), Qt::KeepAspectRatio);
    // A 400×200 picture in a 300×300 rectangle at the origin scales to 300×150 and sits at y 75.
    return {into.center() - QPointF(size.width() / 2, size.height() / 2), size};
}

}  // namespace

GalleryPageView::GalleryPageView(NamedImages images, QWidget* parent)
    : QWidget(parent), images_(std::move(images)) {}

void GalleryPageView::setImage(QImage image) {
    image_ = std::move(image);
    update();
}

void GalleryPageView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!image_.isNull()) {
        painter.drawImage(fitted(image_.deviceIndependentSize(), rect()), image_);
        return;
    }
    const ColorScheme scheme = colorSchemeOf(palette());
    const QSizeF natural = images_.naturalSize(QStringLiteral("placeholder"));
    // The placeholder keeps a 16-pixel margin on each side of the page.
    const QRectF place = fitted(natural, QRectF(rect()).adjusted(16, 16, -16, -16));
    if (place.isEmpty()) return;
    painter.drawImage(place, images_.image(QStringLiteral("placeholder"), place.size(), scheme,
                                           devicePixelRatioF()));
}

ImageGalleryView::ImageGalleryView(std::shared_ptr<ImageServiceType> imageService, QWidget* parent)
    : QWidget(parent),
      imageService_(std::move(imageService)),
      scrollView_(new GuidedScrollView(GuidedScrollView::ScrollDirection::horizontal, this)),
      contentView_(new QWidget),
      contentStack_(new QHBoxLayout(contentView_)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scrollView_);
    scrollView_->setFrameShape(QFrame::NoFrame);
    scrollView_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scrollView_->setWidgetResizable(false);
    // Clear: the media background behind shows through.
    scrollView_->viewport()->setAutoFillBackground(false);
    scrollView_->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    contentStack_->setContentsMargins(0, 0, 0, 0);
    contentStack_->setSpacing(0);
    contentStack_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    scrollView_->setWidget(contentView_);
    // setWidget fills the content with the window colour; the media background must show.
    contentView_->setAutoFillBackground(false);
}

ImageGalleryView::~ImageGalleryView() {
    // Loads still under way are cancelled, so none delivers after the view is gone.
    disposables_.cancelAll();
}

void ImageGalleryView::setImageUrls(QList<QUrl> urls) {
    clearPages();
    imageUrls_ = std::move(urls);
    for (qsizetype i = 0; i < imageUrls_.size(); ++i) {
        auto* page = new GalleryPageView(images_, contentView_);
        contentStack_->addWidget(page, 0, Qt::AlignTop);
        pages_.push_back(page);
    }
    sizePages();
    // Built before the loads start: a test-data address answers during subscribe.
    for (std::size_t i = 0; i < pages_.size(); ++i) {
        // A guarded pointer: a page deleted by a later setImageUrls turns null, and its result is
        // dropped.
        QPointer<GalleryPageView> page = pages_[i];
        imageService_->loadImage(imageUrls_.at(qsizetype(i)))
            .subscribe(
                [page](QImage image) {
                    if (page) page->setImage(std::move(image));
                },
                // A picture that does not load keeps its placeholder.
                [](const ImageError&) {})
            .store(disposables_);
    }
}

void ImageGalleryView::clearPages() {
    // Loads go first, so none can reach a page that is about to be deleted.
    disposables_.cancelAll();
    for (GalleryPageView* page : pages_) {
        contentStack_->removeWidget(page);
        delete page;
    }
    pages_.clear();
}

void ImageGalleryView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    sizePages();
}

void ImageGalleryView::sizePages() {
    // The viewport's size as if no scroll bars were shown; the scroll bar's height is taken off
    // below when there is more than one page.
    QSize pageSize = scrollView_->maximumViewportSize();
    // More than one page brings the scroller, which takes its height from the viewport.
    if (pages_.size() > 1)
        pageSize.rheight() -= scrollView_->horizontalScrollBar()->sizeHint().height();
    // Never below 1×1, so a collapsed view still gives every page a size.
    pageSize = pageSize.expandedTo(QSize(1, 1));
    for (GalleryPageView* page : pages_) page->setFixedSize(pageSize);
    // Pages sit with no spacing, so the content is exactly page count × page width wide: three
    // 300-wide pages make 900.
    contentView_->resize(pageSize.width() * int(pages_.size()), pageSize.height());
}

}  // namespace Tavrin
