#pragma once

#include <QUrl>
#include <QWidget>
#include <functional>
#include <optional>

#include "Tavrin/presentation/ContentType.h"
#include "Tavrin/ui/support/LinkOpener.h"

namespace Tavrin {

class PostDetailViewModel;

// What the header's media reports back to the post view.
struct HeaderMediaHooks {
    std::function<void()> imageClicked;
    // The preview's address, or none to open the post's link.
    std::function<void(std::optional<QUrl>)> linkPreviewClicked;
};

// The view that shows a post's media in the detail header: the picture, the gallery, the video
// or the link card; null for a text post. Its height follows the header's width (the header
// then caps pictures, galleries and videos at the visible height). The link card and a video's
// fallback card show their targets through `links`, and the video's card opens through it.
QWidget* makeHeaderMediaView(const ContentType& contentType, const PostDetailViewModel& viewModel,
                             const HeaderMediaHooks& hooks, const LinkOpener& links,
                             QWidget* parent);

}  // namespace Tavrin
