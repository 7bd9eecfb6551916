/*
 * Builds the post header widget: a vertical stack of inset text views (title, subtitle,
 * attribution and the body of a text post), with a media view inserted on top once the content
 * type calls for one, and a toolbar below. Each text view is fed by a binding to a view model
 * stream, and each update calls notifyHeight so the owner, through actions_.heightChanged, can
 * measure the row again. showContent swaps the media view when the content type changes, and
 * heightFor reports the layout's height at a width, capped for media kinds. Vote clicks go out
 * through actions_.vote, and the buttons' active state follows the post's observed vote status.
 */
#include "Tavrin/ui/detail/PostDetailHeaderView.h"

#include <QBoxLayout>
#include <QEvent>
#include <QMenu>
#include <QToolButton>

#include "Basalt/stream/Bind.h"
#include "Tavrin/presentation/NamedImages.h"
#include "Tavrin/presentation/PostDetailViewModel.h"
#include "Tavrin/presentation/VoteButtonImages.h"
#include "Tavrin/ui/detail/StyledTextView.h"
#include "Tavrin/ui/support/MiniToolbar.h"
#include "Tavrin/ui/support/VoteButton.h"

namespace Tavrin {

namespace {

// Used as the side inset of every text block, as the gap between the stack and the toolbar, and as
// the space under the attribution.
constexpr int margin = 8;
constexpr int titleSpacing = 14;

// Wraps a view in a container with the side margin and the given top and bottom insets; the title,
// for example, gets 14 above and 14 below.
QWidget* inset(QWidget* content, int top, int bottom, QWidget* parent) {
    auto* container = new QWidget(parent);
    auto* layout = new QVBoxLayout(container);
    layout->setContentsMargins(margin, top, margin, bottom);
    layout->setSpacing(0);
    layout->addWidget(content);
    // Its content's height at the width it is given (a fixed policy would cap it at the height
    // for its former width).
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    container->setSizePolicy(policy);
    return container;
}

}  // namespace

PostDetailHeaderView::PostDetailHeaderView(const PostDetailViewModel& viewModel,
                                           StyledTextDocument documents, LinkOpener links,
                                           Actions actions, QWidget* parent)
    : QWidget(parent),
      viewModel_(viewModel),
      documents_(documents),
      links_(std::move(links)),
      actions_(std::move(actions)) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(margin);
    // Kept as a member because showContent later inserts the media view at its top.
    stack_ = new QVBoxLayout;
    stack_->setSpacing(0);
    outer->addLayout(stack_, 1);
    // makeToolbar runs here, before the vote binding below, because it sets upvote_ and downvote_,
    // which that binding's handler uses.
    outer->addWidget(makeToolbar());

    title_ = new StyledTextView(documents_, links_, this);
    subtitle_ = new StyledTextView(documents_, links_, this);
    attribution_ = new StyledTextView(documents_, links_, this);
    body_ = new StyledTextView(documents_, links_, this);
    // Stays hidden until showContent sees a text post.
    body_->hide();
    stack_->addWidget(inset(title_, titleSpacing, titleSpacing, this));
    stack_->addWidget(inset(subtitle_, 0, 4, this));
    stack_->addWidget(inset(attribution_, 0, margin, this));
    stack_->addWidget(inset(body_, 0, 0, this));

    Basalt::bind(viewModel.titleText(), this, [this](const StyledText& text) {
        title_->setStyledText(text);
        notifyHeight();
    });
    // The nested pairs arrive as ((upvotes, comments), age), which is the shape the handler below
    // unpacks.
    auto subtitle = Basalt::combineLatest(
        Basalt::combineLatest(viewModel.upvotesText(), viewModel.commentsText()),
        viewModel.ageText());
    Basalt::bind(subtitle, this, [this](const auto& texts) {
        StyledText line = texts.first.first;
        // The separators take the style of the upvotes text's last run so they match it; an empty
        // text, or a last paragraph with no runs, falls back to the default style.
        const TextStyle gap = line.paragraphs().empty() || line.paragraphs().back().runs.empty()
                                  ? TextStyle()
                                  : line.paragraphs().back().runs.back().style;
        line.append(StyledRun{QStringLiteral("   "), gap, {}});
        line.append(texts.first.second);
        line.append(StyledRun{QStringLiteral("   "), gap, {}});
        line.append(texts.second);
        subtitle_->setStyledText(line);
        notifyHeight();
    });
    Basalt::bind(viewModel.attributionText(), this, [this](const StyledText& text) {
        attribution_->setStyledText(text);
        notifyHeight();
    });
    Basalt::bind(viewModel.contentType(), this,
                 [this](const ContentType& contentType) { showContent(contentType); });
    Basalt::bind(viewModel.bodyText(), this, [this](const StyledText& text) {
        body_->setStyledText(text);
        notifyHeight();
    });
    // At most one button is active: neither is for any status other than up or down.
    Basalt::bind(observedVoteStatus(viewModel.post()), this, [this](RedditPost::VoteStatus status) {
        upvote_->setActive(status == RedditPost::VoteStatus::up);
        downvote_->setActive(status == RedditPost::VoteStatus::down);
    });
}

QWidget* PostDetailHeaderView::makeToolbar() {
    auto* bar = new MiniToolbar(this);
    // The service sends the tree in its own order; the pull-down shows it and offers no other.
    auto* sortOrder = new QToolButton(bar);
    sortOrder->setText(tr("Best"));
    sortOrder->setToolTip(tr("Comments are shown in the order the service sends them"));
    sortOrder->setAutoRaise(true);
    // Disabled, it only labels the order the comments come in.
    sortOrder->setEnabled(false);
    auto* up = new VoteButton(VoteButton::Direction::up, bar);
    up->setHighlightColor(ColorRole::systemRed);
    up->setToolTip(tr("Upvote"));
    auto* down = new VoteButton(VoteButton::Direction::down, bar);
    down->setHighlightColor(ColorRole::systemIndigo);
    down->setToolTip(tr("Downvote"));
    upvote_ = up;
    downvote_ = down;
    // Without a vote action a click does nothing.
    connect(up, &QAbstractButton::clicked, this, [this] {
        if (actions_.vote) actions_.vote(Threadwork::VoteAction::upvote);
    });
    connect(down, &QAbstractButton::clicked, this, [this] {
        if (actions_.vote) actions_.vote(Threadwork::VoteAction::downvote);
    });
    bar->setLeftItems({sortOrder});
    bar->setRightItems({up, down});
    return bar;
}

void PostDetailHeaderView::showContent(const ContentType& contentType) {
    // Same kind and equal content: the media view is kept rather than rebuilt.
    if (contentType_ && contentType_->kind() == contentType.kind() && *contentType_ == contentType)
        return;
    contentType_ = contentType;
    // media_ is null on the first call, and deleting null does nothing.
    delete media_;
    media_ = makeHeaderMediaView(contentType, viewModel_, actions_.media, links_, this);
    // It goes above the title with stretch 1, so the media takes the stack's spare height; when
    // the factory returns null, nothing is inserted.
    if (media_) stack_->insertWidget(0, media_, 1);
    body_->setVisible(contentType.kind() == ContentType::Case::text);
    notifyHeight();
}

// False until a content type has arrived.
bool PostDetailHeaderView::capsAtVisibleHeight() const {
    if (!contentType_) return false;
    const auto kind = contentType_->kind();
    return kind == ContentType::Case::image || kind == ContentType::Case::gallery ||
           kind == ContentType::Case::video;
}

// An image whose natural height is 900 in a list 600 tall gets 600; a text post keeps 900; a
// visible height of 0 leaves any kind uncapped.
int PostDetailHeaderView::heightFor(int width, int visibleHeight) const {
    const int natural = layout()->totalHeightForWidth(width);
    return capsAtVisibleHeight() && visibleHeight > 0 ? std::min(natural, visibleHeight) : natural;
}

bool PostDetailHeaderView::event(QEvent* event) {
    // The base class handles the event first and its result is returned unchanged.
    const bool handled = QWidget::event(event);
    // A child asked for another size: the picture arrived, a text wrapped anew.
    if (event->type() == QEvent::LayoutRequest && actions_.heightChanged) actions_.heightChanged();
    return handled;
}

void PostDetailHeaderView::notifyHeight() {
    // Drops the cached size hint so the parent layout asks again before the callback's owner
    // measures.
    updateGeometry();
    if (actions_.heightChanged) actions_.heightChanged();
}

}  // namespace Tavrin
