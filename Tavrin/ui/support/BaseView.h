#pragma once

#include <QColor>
#include <QWidget>
#include <functional>

namespace Tavrin {

// A plain view that paints one background colour, read from the palette at each paint so that
// it follows a switch between light and dark.
class BaseView : public QWidget {
    Q_OBJECT

public:
    using BackgroundColor = std::function<QColor(const QPalette&)>;

    explicit BaseView(BackgroundColor backgroundColor, QWidget* parent = nullptr);

    // The application's named colour of that name.
    static BackgroundColor named(const QString& colorName);
    // The palette's window colour.
    static BackgroundColor windowBackground();

    QColor currentBackgroundColor() const { return backgroundColor_(palette()); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    BackgroundColor backgroundColor_;
};

}  // namespace Tavrin
