#pragma once

#include <QWidget>
#include <functional>

#include "Tavrin/presentation/ContentType.h"
#include "Tavrin/ui/detail/HeaderMediaView.h"
#include "Tavrin/ui/detail/StyledTextDocument.h"
#include "Tavrin/ui/support/LinkOpener.h"
#include "Threadwork/model/Vocabulary.h"

class QBoxLayout;

namespace Tavrin {

class PostDetailViewModel;
class StyledTextView;
class VoteButton;

// The header row of the post view: the media, title, subtitle, attribution, body of a text post and
// a small toolbar with the comment order and the vote buttons.
class PostDetailHeaderView : public QWidget {
    Q_OBJECT

public:
    struct Actions {
        HeaderMediaHooks media;
        std::function<void(Threadwork::VoteAction)> vote;
        // The header wants another height (a text or the picture arrived).
        std::function<void()> heightChanged;
    };

    // Links in the texts and the media go through `links`.
    PostDetailHeaderView(const PostDetailViewModel& viewModel, StyledTextDocument documents,
                         LinkOpener links, Actions actions, QWidget* parent = nullptr);

    // The row's height at a width. Media never makes it taller than the visible height of the
    // list; text can.
    int heightFor(int width, int visibleHeight) const;
    bool capsAtVisibleHeight() const;

    // Null for a text post.
    QWidget* mediaView() const { return media_; }
    const ContentType* contentType() const { return contentType_ ? &*contentType_ : nullptr; }
    StyledTextView* titleView() const { return title_; }
    StyledTextView* bodyView() const { return body_; }
    VoteButton* upvoteButton() const { return upvote_; }
    VoteButton* downvoteButton() const { return downvote_; }

protected:
    bool event(QEvent* event) override;

private:
    void showContent(const ContentType& contentType);
    QWidget* makeToolbar();
    void notifyHeight();

    const PostDetailViewModel& viewModel_;
    StyledTextDocument documents_;
    LinkOpener links_;
    Actions actions_;
    std::optional<ContentType> contentType_;
    QBoxLayout* stack_ = nullptr;
    QWidget* media_ = nullptr;
    StyledTextView* title_ = nullptr;
    StyledTextView* subtitle_ = nullptr;
    StyledTextView* attribution_ = nullptr;
    StyledTextView* body_ = nullptr;
    VoteButton* upvote_ = nullptr;
    VoteButton* downvote_ = nullptr;
};

}  // namespace Tavrin
