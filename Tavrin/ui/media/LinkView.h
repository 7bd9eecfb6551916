#pragma once

#include <QAbstractButton>
#include <QImage>
#include <QUrl>
#include <functional>
#include <optional>

#include "Tavrin/presentation/NamedColors.h"
#include "Tavrin/presentation/NamedImages.h"
#include "Tavrin/ui/support/LinkOpener.h"

class QAction;

namespace Tavrin {

// A link as a card with rounded corners: the page's preview picture beside (or above) one line
// naming the host, without "www.", and then the path, each in its own colour and cut at the
// end when the line is too long. A click opens the address through the link opener, whose
// policy also gives the tool tip (where the card really leads); "Copy link" in the context menu
// copies all of it.
class LinkView : public QAbstractButton {
    Q_OBJECT

public:
    enum class Orientation { horizontal, vertical };

    static constexpr qreal cornerRadius = 8;
    static constexpr int spacing = 10;
    static constexpr const char* placeholderImageName = "external-link-preview-placeholder-image";
    static constexpr const char* hostColorName = "link-preview-url-host-text-color";
    static constexpr const char* pathColorName = "link-preview-url-path-text-color";

    LinkView(Orientation orientation, qreal desiredWidth, qreal maxDesiredHeight,
             QWidget* parent = nullptr);

    Orientation orientation() const { return orientation_; }
    void setOrientation(Orientation orientation);

    // Refreshes the line and the tool tip; none leaves the card blank.
    void setUrl(std::optional<QUrl> url);
    const std::optional<QUrl>& url() const { return url_; }
    // Without one, a click opens nothing (unless linkClicked takes it).
    void setLinkOpener(LinkOpener links);

    // The page's preview; a null image brings back the placeholder.
    void setImage(QImage image);
    void resetImage() { setImage({}); }
    bool showsPlaceholderImage() const { return image_.isNull(); }

    // The two parts of the line as they are before cutting.
    QString hostText() const;
    QString pathText() const;

    QAction* copyLinkAction() const { return copyLinkAction_; }
    // Puts the whole address on the clipboard as plain text.
    void copyLink() const;

    // What a click does with the card's address; the link opener has it when unset.
    std::function<void(const std::optional<QUrl>&)> linkClicked;

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRectF imageRect() const;
    QRectF labelRect() const;
    QColor normalBackground() const;
    QColor highlightedBackground() const;
    void open();
    void updateToolTip();

    Orientation orientation_;
    std::optional<QUrl> url_;
    std::optional<LinkOpener> links_;
    QImage image_;
    const qreal desiredWidth_;
    const qreal maxDesiredHeight_;
    NamedColors colors_ = NamedColors::fromResources();
    NamedImages images_ = NamedImages::fromResources();
    QAction* copyLinkAction_;
};

}  // namespace Tavrin
