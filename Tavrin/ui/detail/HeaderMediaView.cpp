#include "Tavrin/ui/detail/HeaderMediaView.h"

#include <QList>
#include <QVBoxLayout>

#include "Basalt/stream/Bind.h"
#include "Tavrin/presentation/PostDetailViewModel.h"
#include "Tavrin/presentation/VideoContentViewModel.h"
#include "Tavrin/presentation/YtDlpExtractor.h"
#include "Tavrin/ui/media/ImageGalleryView.h"
#include "Tavrin/ui/media/LinkView.h"
#include "Tavrin/ui/media/PostDetailMediaGalleryView.h"
#include "Tavrin/ui/media/PostDetailMediaImageView.h"
#include "Tavrin/ui/media/PostDetailMediaVideoView.h"

namespace Tavrin {

namespace {

constexpr int videoHeight = 500;
constexpr int galleryHeight = 400;
// How far a gallery or a video gives way when the header is held to the visible height.
constexpr int smallestMediaHeight = 200;

// Holds a gallery or a video at its natural height; it gives way, down to a floor, when the
// header is held to the visible height, instead of running under the title.
class ShrinkableMediaFrame : public QWidget {
    Q_OBJECT

public:
    ShrinkableMediaFrame(QWidget* content, int naturalHeight, QWidget* parent)
        : QWidget(parent), naturalHeight_(naturalHeight) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(content);
        setMinimumHeight(smallestMediaHeight);
    }
    QSize sizeHint() const override { return {400, naturalHeight_}; }
    QSize minimumSizeHint() const override { return {40, smallestMediaHeight}; }

private:
    int naturalHeight_;
};
constexpr int linkCardWidth = 400;
constexpr int linkCardMaximumHeight = 300;

QWidget* imageView(const PostDetailViewModel& viewModel, const HeaderMediaHooks& hooks,
                   QWidget* parent) {
    auto* view = new PostDetailMediaImageView(parent);
    view->clicked = hooks.imageClicked;
    Basalt::bind(viewModel.mediaImage(), view,
                 [view](const QImage& image) { view->setImage(image); });
    return view;
}

QWidget* galleryView(const ContentType::Gallery& gallery, const PostDetailViewModel& viewModel,
                     QWidget* parent) {
    // Held from its creation: a lookup by type among the frame's children would match any
    // widget whose class the meta-object system does not know.
    auto* view = new PostDetailMediaGalleryView(viewModel.imageService());
    auto* frame = new ShrinkableMediaFrame(view, galleryHeight, parent);
    view->galleryView()->setImageUrls(QList<QUrl>(gallery.urls.begin(), gallery.urls.end()));
    return frame;
}

QWidget* videoView(const ContentType::Video& video, const PostDetailViewModel& viewModel,
                   const LinkOpener& links, QWidget* parent) {
    auto* view = new PostDetailMediaVideoView;
    view->setLinkOpener(links);
    // The post's preview picture stands for the video until it is played.
    if (auto poster = viewModel.linkPreviewImage())
        Basalt::bind(*poster, view, [view](const QImage& image) { view->setPoster(image); });
    auto* frame = new ShrinkableMediaFrame(view, videoHeight, parent);
    view->setVideo(VideoContentViewModel(video.content, std::make_shared<YtDlpExtractor>()));
    return frame;
}

QWidget* linkCard(const ContentType::Link& link, const PostDetailViewModel& viewModel,
                  const HeaderMediaHooks& hooks, const LinkOpener& links, QWidget* parent) {
    auto* card = new LinkView(LinkView::Orientation::horizontal, linkCardWidth,
                              linkCardMaximumHeight, parent);
    card->setLinkOpener(links);
    card->setUrl(link.url);
    card->linkClicked = [clicked = hooks.linkPreviewClicked](const std::optional<QUrl>& url) {
        if (clicked) clicked(url);
    };
    if (auto preview = viewModel.linkPreviewImage()) {
        Basalt::bind(*preview, card, [card](const QImage& image) { card->setImage(image); });
    }
    return card;
}

}  // namespace

QWidget* makeHeaderMediaView(const ContentType& contentType, const PostDetailViewModel& viewModel,
                             const HeaderMediaHooks& hooks, const LinkOpener& links,
                             QWidget* parent) {
    switch (contentType.kind()) {
        case ContentType::Case::image:
            return imageView(viewModel, hooks, parent);
        case ContentType::Case::gallery:
            return galleryView(*contentType.asGallery(), viewModel, parent);
        case ContentType::Case::video:
            return videoView(*contentType.asVideo(), viewModel, links, parent);
        case ContentType::Case::link:
            return linkCard(*contentType.asLink(), viewModel, hooks, links, parent);
        case ContentType::Case::text:
            return nullptr;
    }
    return nullptr;
}

}  // namespace Tavrin

#include "HeaderMediaView.moc"
