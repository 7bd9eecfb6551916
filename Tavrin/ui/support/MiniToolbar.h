#pragma once

#include <QHBoxLayout>
#include <QList>
#include <QWidget>

#include "Tavrin/presentation/NamedColors.h"

namespace Tavrin {

// A thin bar over a pane: left items, a flexible space, right items. Pressing its empty area
// moves the window, as a title bar would.
class MiniToolbar : public QWidget {
    Q_OBJECT

public:
    static constexpr int toolbarHeight = 30;

    explicit MiniToolbar(QWidget* parent = nullptr);

    // Each call replaces the items on that side; the bar takes ownership of the views.
    void setLeftItems(const QList<QWidget*>& items);
    void setRightItems(const QList<QWidget*>& items);
    const QList<QWidget*>& leftItems() const { return left_; }
    const QList<QWidget*>& rightItems() const { return right_; }

    // The gap before the first left item (8 by default): a window whose controls overlap the
    // bar's corner widens it.
    void setContentLeadingInset(int inset);
    int contentLeadingInset() const;

    QColor backgroundColor() const;
    QColor separatorColor() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void rebuild();

    NamedColors colors_ = NamedColors::fromResources();
    QHBoxLayout* stack_;
    QList<QWidget*> left_;
    QList<QWidget*> right_;
};

}  // namespace Tavrin
