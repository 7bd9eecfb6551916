#pragma once

#include <QAbstractButton>
#include <QList>

namespace Tavrin {

// A borderless button drawing a small line icon in the text colour, dark grey while pressed.
class PreviewToolbarButton : public QAbstractButton {
public:
    enum class Symbol { close, enterFullScreen };

    PreviewToolbarButton(Symbol symbol, QString toolTip, QWidget* parent = nullptr);

    Symbol symbol() const { return symbol_; }
    QSize sizeHint() const override { return {22, 22}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Symbol symbol_;
};

// The preview window's bar, 30 points tall, clear, with a separator along its bottom and the
// items from the left. The one place the bar is made, so that the shared mini toolbar can take
// its place.
QWidget* makePreviewToolbar(const QList<QWidget*>& leftItems, QWidget* parent);

}  // namespace Tavrin
