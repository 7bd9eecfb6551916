#pragma once

#include <QToolButton>

#include <functional>

#include "Tavrin/ui/postlist/SortOrderPopupButton.h"
#include "Tavrin/ui/support/MiniToolbar.h"

namespace Tavrin {

// The bar over the post list: the sort pull-down on the left, reload on the right.
class PostListToolbarView : public MiniToolbar {
    Q_OBJECT

public:
    explicit PostListToolbarView(QWidget* parent = nullptr);

    SortOrderPopupButton* sortOrderPopUp() const { return sortOrderPopUp_; }
    QToolButton* reloadButton() const { return reloadButton_; }

    void setSortOrderChanged(std::function<void(const SortOrder&)> changed);
    void setReloadClicked(std::function<void()> clicked) { reloadClicked_ = std::move(clicked); }

private:
    SortOrderPopupButton* sortOrderPopUp_;
    QToolButton* reloadButton_;
    std::function<void()> reloadClicked_;
};

}  // namespace Tavrin
