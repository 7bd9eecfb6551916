/*
 * Shows a gallery as a stack of page widgets, one visible at a time, under a floating page label.
 * setImageUrls clears earlier pages and loads, builds one page per address, subscribes to each
 * load and shows page 0; arriving pictures go to their page by index, and the first page's size is
 * reported through firstPictureArrived. showPage is the only path that changes the current page,
 * updating the label and telling pageChanged. Every load subscription lives in disposables_,
 * cancelled when pages are cleared and on destruction.
 */
#include "Tavrin/ui/media/MediaPreviewGalleryView.h"

#include <QLabel>
#include <QPointer>
#include <QStackedLayout>

#include "Tavrin/ui/media/ImageGalleryView.h"

namespace Tavrin {
namespace {

// Gap in pixels between the indicator and the view's bottom edge.
constexpr int indicatorMargin = 12;

}  // namespace

MediaPreviewGalleryView::MediaPreviewGalleryView(std::shared_ptr<ImageServiceType> imageService,
                                                 QWidget* parent)
    : QWidget(parent),
      imageService_(std::move(imageService)),
      stack_(new QStackedLayout(this)),
      pageIndicator_(new QLabel(this)) {
    stack_->setContentsMargins(0, 0, 0, 0);
    // White on a dark pill: readable over any picture, in either scheme.
    pageIndicator_->setStyleSheet(
        QStringLiteral("QLabel { background: rgba(0, 0, 0, 150); color: white; border-radius: 9px;"
                       " padding: 3px 10px; }"));
    pageIndicator_->setAlignment(Qt::AlignCenter);
    // Stays hidden until showPage finds more than one page.
    pageIndicator_->hide();
}

MediaPreviewGalleryView::~MediaPreviewGalleryView() {
    // Stops pending loads before the members their callbacks write to go away.
    disposables_.cancelAll();
}

void MediaPreviewGalleryView::setImageUrls(const QList<QUrl>& urls) {
    // Cancels the previous set's loads, so a late answer cannot land on a new page with the same
    // index.
    clearPages();
    for (qsizetype i = 0; i < urls.size(); ++i) {
        auto* page = new GalleryPageView(images_, this);
        stack_->addWidget(page);
        pages_.push_back(page);
    }
    // Built before the loads start: a test-data address answers during subscribe.
    for (std::size_t i = 0; i < pages_.size(); ++i) {
        // The service may answer after this view is deleted; the callback checks the pointer
        // first.
        QPointer<MediaPreviewGalleryView> self(this);
        imageService_->loadImage(urls.at(qsizetype(i)))
            .subscribe(
                [self, i](QImage image) {
                    if (self) self->pictureArrived(i, std::move(image));
                },
                // A picture that does not load keeps its placeholder.
                [](const ImageError&) {})
            .store(disposables_);
    }
    // clearPages left 0, which would make showPage(0) return as the same page; with no addresses
    // the bounds check returns and this stays -1.
    currentPage_ = -1;
    showPage(0);
}

void MediaPreviewGalleryView::clearPages() {
    disposables_.cancelAll();
    for (GalleryPageView* page : pages_) {
        stack_->removeWidget(page);
        delete page;
    }
    pages_.clear();
    currentPage_ = 0;
}

void MediaPreviewGalleryView::pictureArrived(std::size_t index, QImage image) {
    // An index past the pages is ignored.
    if (index >= pages_.size()) return;
    // Taken before the image moves into the page; the device-independent size is the logical size
    // on high-density screens.
    const QSizeF size = image.deviceIndependentSize();
    pages_[index]->setImage(std::move(image));
    // Only the first page's picture, and only with a non-empty size, is reported.
    if (index == 0 && firstPictureArrived && !size.isEmpty()) firstPictureArrived(size);
}

void MediaPreviewGalleryView::showPage(int index) {
    // Out-of-range and same-page requests return early, so pageChanged fires only on a real change
    // and next or previous at an end does nothing.
    if (index < 0 || index >= pageCount() || index == currentPage_) return;
    currentPage_ = index;
    stack_->setCurrentWidget(pages_[std::size_t(index)]);
    pageIndicator_->setText(tr("%1 / %2").arg(index + 1).arg(pageCount()));
    pageIndicator_->setAccessibleName(tr("Picture %1 of %2").arg(index + 1).arg(pageCount()));
    pageIndicator_->setVisible(pageCount() > 1);
    placePageIndicator();
    if (pageChanged) pageChanged();
}

void MediaPreviewGalleryView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placePageIndicator();
}

void MediaPreviewGalleryView::placePageIndicator() {
    pageIndicator_->adjustSize();
    const QSize size = pageIndicator_->size();
    // Centred across and raised by the margin; in an 800×600 view a 60×24 label sits at 370,564.
    pageIndicator_->move((width() - size.width()) / 2, height() - size.height() - indicatorMargin);
    // Over the page, which the stack raised.
    pageIndicator_->raise();
}

}  // namespace Tavrin
