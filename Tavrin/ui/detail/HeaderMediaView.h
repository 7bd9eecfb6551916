#pragma once

#include <QImage>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <optional>

#include "Tavrin/presentation/ContentType.h"

namespace Tavrin {

class PostDetailViewModel;

// What the header's media reports back to the post view.
struct HeaderMediaHooks {
    std::function<void()> imageClicked;
    // The preview's address, or none to open the post's link.
    std::function<void(std::optional<QUrl>)> linkPreviewClicked;
};

// The view that shows a post's media in the detail header: the picture, the gallery, the video
// or the link card; null for a text post. The widget should answer heightForWidth (its height
// for the header's width; the header then caps it at the visible height).
QWidget* makeHeaderMediaView(const ContentType& contentType, const PostDetailViewModel& viewModel,
                             const HeaderMediaHooks& hooks, QWidget* parent);

// Stands in for the media views: the picture kept at its aspect ratio, or a box naming the kind
// of media, or the link's address.
class HeaderMediaPlaceholder : public QWidget {
public:
    HeaderMediaPlaceholder(ContentType contentType, HeaderMediaHooks hooks, QWidget* parent);

    void setImage(QImage image);
    const QImage& image() const { return image_; }
    ContentType::Case kind() const { return contentType_.kind(); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override { return {400, heightForWidth(400)}; }
    QSize minimumSizeHint() const override { return {40, 40}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    ContentType contentType_;
    HeaderMediaHooks hooks_;
    QImage image_;
};

}  // namespace Tavrin
