/*
 * Builds the post view out of a list model of comment snapshots, a row delegate that lays those
 * rows out, a list view, and a header widget placed in the list's header row. rebuild runs at
 * construction and on each setPost. It drops the old thread's layouts and points the model's query
 * at the new post's comment rows. It then installs a fresh header, and either shows what the store
 * already holds or fetches the comments, showing a loading row, a "no comments" notice or a
 * failure notice with a retry. Model changes are followed so that only rows whose height changes
 * are resized. "More" rows are expanded through the Reddit service while their spinner turns, and
 * every request is kept in disposables, which rebuild cancels before the next post is shown.
 */
#include "Tavrin/ui/detail/PostDetailViewController.h"

#include <QLabel>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include "Basalt/stream/Bind.h"
#include "Tavrin/presentation/NamedColors.h"
#include "Tavrin/presentation/NamedImages.h"
#include "Tavrin/presentation/PostTexts.h"
#include "Tavrin/store/RedditQueries.h"
#include "Tavrin/ui/detail/PostDetailHeaderView.h"
#include "Tavrin/ui/detail/PostDetailListModel.h"
#include "Tavrin/ui/detail/PostDetailListView.h"
#include "Tavrin/ui/detail/PostDetailRowDelegate.h"
#include "Tavrin/ui/support/FailureView.h"
#include "Tavrin/ui/support/FreedMemory.h"
#include "TavrinConfig.h"

namespace Tavrin {

namespace {

// The cache asks the appearance service for a styling configuration per text-size adjustment; the
// lambda holds its own share of the service, so the service stays alive while the cache can call
// it.
MarkdownCache markdownCacheFor(const std::shared_ptr<AppearanceServiceType>& appearance) {
    return MarkdownCache([appearance](double adjustment) {
        return appearance->markdownStylingConfiguration(adjustment);
    });
}

}  // namespace

PostDetailViewController::PostDetailViewController(RedditPost post, Dependencies dependencies,
                                                   QWidget* parent)
    : QWidget(parent),
      dependencies(std::move(dependencies)),
      viewContext_(post.context()),
      markdown_(
          markdownCacheFor(this->dependencies.get<HasAppearanceService>().appearanceService())),
      links_(LinkPolicy(QUrl(QString::fromUtf8(TavrinConfig::webBaseUrl)))),
      log_(TavrinConfig::bundleId, "App") {
    resize(800, 600);
    auto appearance = this->dependencies.get<HasAppearanceService>().appearanceService();
    const PostTexts texts;
    // The row factory below captures these copies by value instead of reaching through this.
    auto context = viewContext_;
    auto markdown = markdown_;
    // Each row's snapshot is made on demand from its graph element; bodies come only from the
    // Markdown cache, never parsed at this point.
    model_ = std::make_unique<PostDetailListModel>(
        [context, appearance, markdown, texts](Graph::ObjectID element) {
            // Long threads must not parse Markdown here: bodies render off the GUI thread
            // when their rows are first painted.
            return CommentRowSnapshot::of(RedditCommentElement(context, element), *appearance,
                                          markdown, texts,
                                          CommentRowSnapshot::BodyRendering::fromCacheOnly);
        },
        markdown_);
    // A failed fetch of the comment rows is only logged; no notice is shown for it.
    model_->comments().setFetchFailed([this](const Graph::StoreError& error) {
        log_.error("Failed to fetch comments: %{public}@", error.description);
    });
    // An expansion renumbers every row after it: the rows do not show their position.
    model_->comments().setPropertiesNotShown({"index"});
    // A row shows its comment's score, text and vote: another load of the thread changes
    // those on the comment record alone.
    model_->comments().setRelatedOf([context](Graph::ObjectID element) {
        return RedditCommentElement(context, element).comment();
    });
    // The delegate and the header each get their own StyledTextDocument built from the same named
    // colors and images.
    const auto colors = NamedColors::fromResources();
    delegate_ = std::make_unique<PostDetailRowDelegate>(
        *model_, StyledTextDocument(colors, NamedImages::fromResources()), colors);
    delegate_->setLinkOpener(links_);
    // The list view is a child widget of this, but the destructor deletes it explicitly so it goes
    // before the model and delegate it reads.
    listView_ = new PostDetailListView(*model_, *delegate_, this);
    listView_->setLinkOpener(links_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(listView_);

    // Until a header is installed, or after it is deleted (header_ is a QPointer and then reads
    // null), the header row is sized at zero.
    delegate_->setHeaderHeight([this](int width, int visibleHeight) {
        return header_ ? header_->heightFor(width, visibleHeight) : 0;
    });
    listView_->setExpandRequested([this](int row) { expand(row); });
    followModelChanges();

    // The lambda is mutable so that first persists across calls: the first value delivered is
    // skipped, and only later text-size changes drop the layouts.
    bool first = true;
    Basalt::bind(appearance->postDetail().textSizeAdjustment.stream(), this,
                 [this, first](double) mutable {
                     if (std::exchange(first, false)) return;
                     // Every layout depends on the text size: all go, and are made again
                     // as the rows are asked for, not at once.
                     delegate_->forgetAll();
                     // Every snapshot is made again too, so rows are measured afresh with the new
                     // size.
                     model_->comments().refreshAll();
                 });

    viewModel_ = std::make_unique<PostDetailViewModel>(
        std::move(post), this->dependencies.get<HasImageService>().imageService(), appearance,
        markdown_, QUrl(QString::fromUtf8(TavrinConfig::webBaseUrl)));
    // Fills the list for the first post; the header and the comment query both come from here.
    rebuild();
}

PostDetailViewController::~PostDetailViewController() {
    // Runs while the model still holds the thread's rows, so their count decides whether freed
    // memory is handed back.
    letGoOfTheThread();
    // The header reads the view model and the list reads the model and the delegate: they go
    // before the members they read.
    delete header_;
    delete listView_;
}

PostDetailHeaderView* PostDetailViewController::header() const {
    return header_;
}

void PostDetailViewController::followModelChanges() {
    auto* model = model_.get();
    // A changed row is measured again; the others keep their layouts.
    connect(model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& from, const QModelIndex& to) {
                // The range is inclusive at both ends: a change reported as rows 4 to 6 remeasures
                // three rows.
                for (int row = from.row(); row <= to.row(); ++row) {
                    // Only a row that changes height moves the rows below it: the others are
                    // just painted again.
                    if (delegate_->remeasure(row, listView_->viewport()->width()))
                        emit delegate_->sizeHintChanged(model_->index(row));
                    else
                        listView_->update(model_->index(row));
                }
                // Called once after the whole range, since any of the changed rows may have
                // started or stopped expanding.
                listView_->updateSpinners();
            });
    // Insertions and removals can change which rows exist under a collapsed comment, so collapsing
    // is applied again, but only when the model has collapsed rows.
    auto afterRowsChanged = [this] {
        if (model_->hasCollapsedRows()) listView_->applyCollapsedRows();
        listView_->updateSpinners();
    };
    connect(model, &QAbstractItemModel::rowsInserted, this, afterRowsChanged);
    connect(model, &QAbstractItemModel::rowsRemoved, this, afterRowsChanged);
}

void PostDetailViewController::setPost(RedditPost post) {
    // The header reads the view model that the lines below replace, so it must go first.
    delete header_;
    viewContext_ = post.context();
    viewModel_ = std::make_unique<PostDetailViewModel>(
        std::move(post), dependencies.get<HasImageService>().imageService(),
        dependencies.get<HasAppearanceService>().appearanceService(), markdown_,
        QUrl(QString::fromUtf8(TavrinConfig::webBaseUrl)));
    rebuild();
}

void PostDetailViewController::letGoOfTheThread() {
    // A long thread's rows, snapshots and layouts are thousands of small blocks.
    constexpr int longThread = 1000;
    // For example, a thread of 1500 rows hands freed memory back, while one of exactly 1000 does
    // not.
    if (model_->comments().rowCount() > longThread) giveFreedMemoryBackSoon();
}

void PostDetailViewController::rebuild() {
    letGoOfTheThread();
    // Pending loads, expansions and votes of the previous post are cancelled, so their callbacks
    // do not touch the new thread.
    disposables.cancelAll();
    listView_->scrollToTop();
    delegate_->forgetAll();
    // The model's live query now lists the new post's comment rows; any the store already has are
    // available right after this call.
    model_->comments().show(viewContext_, Queries::commentRowsOfPost(viewModel_->postObjectId()));
    installHeader();
    listView_->scrollToTop();
    listView_->setNotice(nullptr);
    // Both branches force the loading row hidden, so the view is updated even when the flag
    // already reads false; loadComments then shows it again.
    if (model_->comments().rowCount() > 0) {
        // Shown from the store: no request.
        setLoadingRowVisible(false, true);
    } else {
        setLoadingRowVisible(false, true);
        loadComments();
    }
}

void PostDetailViewController::installHeader() {
    delete header_;
    PostDetailHeaderView::Actions actions;
    // Each action checks this guarded pointer and does nothing once the controller has been
    // destroyed.
    QPointer<PostDetailViewController> self(this);
    actions.media.imageClicked = [self] {
        if (self && self->imageClicked_)
            self->imageClicked_(self->post(), self->mediaImageFrameOnScreen());
    };
    actions.media.linkPreviewClicked = [self](std::optional<QUrl> address) {
        if (self) self->linkPreviewClicked(std::move(address));
    };
    actions.vote = [self](Threadwork::VoteAction pressed) {
        if (self) self->voteOnPost(pressed);
    };
    // A header whose height changes has the model report its row as changed, so the list sizes it
    // again.
    actions.heightChanged = [self] {
        if (self) self->model_->headerChanged();
    };
    const auto colors = NamedColors::fromResources();
    header_ = new PostDetailHeaderView(*viewModel_,
                                       StyledTextDocument(colors, NamedImages::fromResources()),
                                       links_, std::move(actions));
    const QModelIndex headerIndex = model_->index(model_->headerRow());
    // The header widget sits on the header row; the delegate only reserves its height there.
    listView_->setIndexWidget(headerIndex, header_);
    model_->headerChanged();
}

void PostDetailViewController::loadComments() {
    setLoadingRowVisible(true);
    // The id is copied into a string so that both callbacks log it without reading the view model.
    const std::string postId = viewModel_->postId().rawValue();
    dependencies.get<HasRedditService>()
        .redditService()
        ->loadComments(viewModel_->postObjectId())
        .subscribe(
            [this, postId](Basalt::Unit) {
                setLoadingRowVisible(false);
                log_.debug("Successfully fetched comments for link %{public}@", postId);
                // A successful load that leaves the list empty shows the "no comments" notice
                // instead of an empty list.
                if (model_->comments().rowCount() == 0) showNoComments();
            },
            [this, postId](const Threadwork::RedditError& error) {
                setLoadingRowVisible(false);
                log_.error("Failed to fetch comments for link %{public}@: %{public}@", postId,
                           error.localizedDescription());
                showCommentsFailure(error);
            })
        .store(disposables);
}

void PostDetailViewController::showNoComments() {
    auto* notice = new QLabel(tr("No comments yet"));
    QFont font = notice->font();
    // The notice text is 1.2 times the label's default point size, so 10 points becomes 12.
    font.setPointSizeF(font.pointSizeF() * 1.2);
    notice->setFont(font);
    notice->setAlignment(Qt::AlignCenter);
    notice->setForegroundRole(QPalette::PlaceholderText);
    listView_->setNotice(notice);
}

void PostDetailViewController::showCommentsFailure(const Threadwork::RedditError& error) {
    auto* notice = new FailureView;
    QPointer<PostDetailViewController> self(this);
    // The handlers are retry, open in browser, and an empty third one.
    notice->setHandlers({[self] {
                             // Retried from the notice's own button: it goes after this turn.
                             if (self)
                                 QTimer::singleShot(0, self, [self] { self->loadComments(); });
                         },
                         [self] {
                             if (self) self->openInBrowser();
                         },
                         {}});
    notice->setCause(FailureCause::of(error), tr("Couldn't load the comments"));
    listView_->setNotice(notice);
}

void PostDetailViewController::setLoadingRowVisible(bool visible, bool force) {
    // Without force, asking for the state already shown does nothing: true then true reaches the
    // view only once.
    if (!force && visible == isLoadingRowVisible_) return;
    isLoadingRowVisible_ = visible;
    listView_->setLoadingRowVisible(visible);
}

void PostDetailViewController::expand(int row) {
    const CommentRowSnapshot* shown = model_->snapshot(row);
    // Nothing happens for a missing row, a row that is not a "more" row, or one already expanding;
    // the last check keeps a double press from starting two requests.
    if (!shown || !shown->isMore || model_->isExpanding(shown->objectId)) return;
    const Graph::ObjectID placeholder = shown->objectId;
    std::vector<Threadwork::ThingId> children;
    // A placeholder without child ids sends an empty list.
    for (const auto& child : RedditCommentElement(viewContext_, placeholder)
                                 .moreChildren()
                                 .value_or(std::vector<std::string>{}))
        children.push_back({Threadwork::ThingType::Case::comment, child});
    // Marked before the request starts, so the spinner turns and the guard above holds for the
    // whole request.
    model_->setExpanding(placeholder, true);
    listView_->updateSpinners();
    dependencies.get<HasRedditService>()
        .redditService()
        ->loadMoreComments(viewModel_->postObjectId(), placeholder, std::move(children))
        .subscribe(
            // The live query removes the row; until then it keeps turning, so that it is not
            // pressed twice.
            [](Basalt::Unit) {},
            [this, placeholder](const Threadwork::RedditError& error) {
                log_.error("Failed to fetch more comments: %{public}@",
                           error.localizedDescription());
                // An empty answer gets its own message; every other error gets the general one.
                model_->setExpansionFailed(placeholder,
                                           error.kind == Threadwork::RedditError::Kind::emptyAnswer
                                               ? tr("Nothing more could be loaded.")
                                               : tr("Couldn't load more comments."));
                listView_->updateSpinners();
            })
        .store(disposables);
}

void PostDetailViewController::voteOnPost(Threadwork::VoteAction pressed) {
    dependencies.get<HasRedditService>()
        .redditService()
        ->vote(viewModel_->postObjectId(), pressed)
        .subscribe([](bool) {}, [](const Threadwork::RedditError&) {})
        .store(disposables);
}

std::optional<QRect> PostDetailViewController::mediaImageFrameOnScreen() const {
    // Frames are given only for image posts whose media view is visible in a visible window; the
    // rectangle is in global screen coordinates.
    if (!header_ || !header_->mediaView() || !header_->contentType()) return std::nullopt;
    if (header_->contentType()->kind() != ContentType::Case::image) return std::nullopt;
    QWidget* media = header_->mediaView();
    if (!media->isVisible() || !media->window() || !media->window()->isVisible())
        return std::nullopt;
    return QRect(media->mapToGlobal(QPoint(0, 0)), media->size());
}

void PostDetailViewController::linkPreviewClicked(std::optional<QUrl> address) {
    // Links open from the media view when the header has one, otherwise from this widget.
    QWidget* from = header_ && header_->mediaView() ? header_->mediaView() : this;
    if (address) {
        links_.open(*address, from);
        return;
    }
    const auto* contentType = header_ ? header_->contentType() : nullptr;
    // Without an explicit address, only a link post's own URL is opened; other content types open
    // nothing.
    if (contentType && contentType->asLink()) links_.open(contentType->asLink()->url, from);
}

}  // namespace Tavrin
