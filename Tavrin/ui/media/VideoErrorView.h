#pragma once

#include <QWidget>
#include <functional>

#include "Tavrin/ui/media/VideoPlaybackFailure.h"

class QLabel;
class QPushButton;

namespace Tavrin {

// Over a video that cannot be played: a card in the window colour, in the middle of the
// picture, saying so and why, with "Open in Browser" when there is somewhere to open.
class VideoErrorView : public QWidget {
    Q_OBJECT

public:
    static constexpr int cardWidth = 340;

    explicit VideoErrorView(QWidget* parent = nullptr);

    void setFailure(const VideoPlaybackFailure& failure);
    // The button shows only while there is an action.
    void setOpenInBrowser(std::function<void()> open);

    QLabel* headlineLabel() const { return headline_; }
    QLabel* reasonLabel() const { return reason_; }
    QPushButton* openInBrowserButton() const { return openInBrowser_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeCard();

    QWidget* card_;
    QLabel* headline_;
    QLabel* reason_;
    QPushButton* openInBrowser_;
    std::function<void()> open_;
};

}  // namespace Tavrin
