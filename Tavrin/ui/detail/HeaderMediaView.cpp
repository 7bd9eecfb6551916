#include "Tavrin/ui/detail/HeaderMediaView.h"

#include <QMouseEvent>
#include <QPainter>

#include "Basalt/stream/Bind.h"
#include "Tavrin/presentation/PostDetailViewModel.h"

namespace Tavrin {

namespace {
constexpr int videoHeight = 500;
constexpr int linkCardHeight = 60;
}  // namespace

QWidget* makeHeaderMediaView(const ContentType& contentType, const PostDetailViewModel& viewModel,
                             const HeaderMediaHooks& hooks, QWidget* parent) {
    if (contentType.kind() == ContentType::Case::text) return nullptr;
    auto* view = new HeaderMediaPlaceholder(contentType, hooks, parent);
    if (contentType.kind() == ContentType::Case::image) {
        Basalt::bind(viewModel.mediaImage(), view,
                     [view](const QImage& image) { view->setImage(image); });
    } else if (contentType.kind() == ContentType::Case::link) {
        if (auto preview = viewModel.linkPreviewImage()) {
            Basalt::bind(*preview, view, [view](const QImage& image) { view->setImage(image); });
        }
    }
    return view;
}

HeaderMediaPlaceholder::HeaderMediaPlaceholder(ContentType contentType, HeaderMediaHooks hooks,
                                               QWidget* parent)
    : QWidget(parent), contentType_(std::move(contentType)), hooks_(std::move(hooks)) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setCursor(Qt::PointingHandCursor);
}

void HeaderMediaPlaceholder::setImage(QImage image) {
    image_ = std::move(image);
    updateGeometry();
    update();
}

int HeaderMediaPlaceholder::heightForWidth(int width) const {
    switch (contentType_.kind()) {
        case ContentType::Case::video:
            return videoHeight;
        case ContentType::Case::link:
            return linkCardHeight;
        case ContentType::Case::image:
            if (!image_.isNull() && image_.width() > 0)
                return int(width * qreal(image_.height()) / image_.width());
            return width * 9 / 16;
        default:
            return width * 9 / 16;
    }
}

void HeaderMediaPlaceholder::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QColor box = palette().color(QPalette::WindowText);
    box.setAlphaF(0.08f);
    painter.fillRect(rect(), box);
    if (!image_.isNull() && contentType_.kind() == ContentType::Case::image) {
        QSize fitted = image_.size().scaled(size(), Qt::KeepAspectRatio);
        QRect target(QPoint(0, 0), fitted);
        target.moveCenter(rect().center());
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, image_);
        return;
    }
    painter.setPen(palette().color(QPalette::PlaceholderText));
    QString label;
    switch (contentType_.kind()) {
        case ContentType::Case::image:
            label = tr("Picture");
            break;
        case ContentType::Case::gallery:
            label =
                tr("Gallery of %n pictures", nullptr, int(contentType_.asGallery()->urls.size()));
            break;
        case ContentType::Case::video:
            label = tr("Video");
            break;
        case ContentType::Case::link:
            label = contentType_.asLink()->url.toString();
            break;
        case ContentType::Case::text:
            break;
    }
    painter.drawText(rect().adjusted(8, 0, -8, 0), Qt::AlignCenter | Qt::TextWordWrap, label);
}

void HeaderMediaPlaceholder::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) return;
    if (contentType_.kind() == ContentType::Case::link) {
        if (hooks_.linkPreviewClicked) hooks_.linkPreviewClicked(contentType_.asLink()->url);
        return;
    }
    if (hooks_.imageClicked) hooks_.imageClicked();
}

}  // namespace Tavrin
