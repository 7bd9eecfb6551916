#pragma once

#include <QAbstractButton>
#include <QList>

namespace Tavrin {

// A borderless button drawing a small line icon in the text colour, dark grey while pressed.
class PreviewToolbarButton : public QAbstractButton {
    Q_OBJECT

public:
    enum class Symbol { close, enterFullScreen, previousPage, nextPage };

    PreviewToolbarButton(Symbol symbol, QString toolTip, QWidget* parent = nullptr);

    Symbol symbol() const { return symbol_; }
    QSize sizeHint() const override { return {20, 20}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Symbol symbol_;
};

// The preview window's bar: the shared mini toolbar (30 points, a press on it moves the
// window), clear, with its separator along the bottom and the items from the left.
QWidget* makePreviewToolbar(const QList<QWidget*>& leftItems, QWidget* parent);

}  // namespace Tavrin
