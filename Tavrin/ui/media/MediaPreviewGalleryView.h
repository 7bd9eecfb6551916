#pragma once

#include <QList>
#include <QSizeF>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "Basalt/stream/Cancellable.h"
#include "Tavrin/presentation/NamedImages.h"
#include "Tavrin/sync/ImageServiceType.h"

class QLabel;
class QStackedLayout;

namespace Tavrin {

class GalleryPageView;

// A gallery in the preview window: one picture at a time, fitted to the window, with the page
// indicator ("2 / 5") over its bottom edge. The window pages it with its arrow keys and
// buttons; each page shows the placeholder until its picture arrives.
class MediaPreviewGalleryView : public QWidget {
    Q_OBJECT

public:
    explicit MediaPreviewGalleryView(std::shared_ptr<ImageServiceType> imageService,
                                     QWidget* parent = nullptr);
    ~MediaPreviewGalleryView() override;

    // Builds a page per address, in order, starts their loads and shows the first.
    void setImageUrls(const QList<QUrl>& urls);

    int pageCount() const { return int(pages_.size()); }
    int currentPage() const { return currentPage_; }
    GalleryPageView* page(int index) const { return pages_.at(std::size_t(index)); }
    // Within the pages; nothing for an index outside.
    void showPage(int index);
    void showNextPage() { showPage(currentPage_ + 1); }
    void showPreviousPage() { showPage(currentPage_ - 1); }
    bool hasNextPage() const { return currentPage_ + 1 < pageCount(); }
    bool hasPreviousPage() const { return currentPage_ > 0; }

    // "2 / 5"; hidden for a gallery of one.
    QLabel* pageIndicator() const { return pageIndicator_; }

    // Told after each change of page.
    std::function<void()> pageChanged;
    // Told with its size when the first page's picture arrives.
    std::function<void(QSizeF)> firstPictureArrived;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void clearPages();
    void placePageIndicator();
    void pictureArrived(std::size_t index, QImage image);

    std::shared_ptr<ImageServiceType> imageService_;
    NamedImages images_ = NamedImages::fromResources();
    QStackedLayout* stack_;
    QLabel* pageIndicator_;
    std::vector<GalleryPageView*> pages_;
    int currentPage_ = 0;
    Basalt::DisposeBag disposables_;
};

}  // namespace Tavrin
