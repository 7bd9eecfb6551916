/*
 * Turns one post record into the row's outputs as streams. Text labels join a record attribute
 * stream with a style stream that follows the post-list text size adjustment, so each label is
 * rebuilt when either changes. Preview pictures come from single loads that never fail: a missing
 * address gives the self-text placeholder, and an invalid address or a failed load gives the
 * load-failure placeholder. snapshot reads the same values once, without subscribing.
 */
#include "Tavrin/presentation/PostListItemViewModel.h"

#include "Tavrin/presentation/AppearanceServiceType.h"
#include "Tavrin/presentation/PostContentType.h"
#include "Tavrin/presentation/RecordStreams.h"
#include "Tavrin/sync/ImageServiceType.h"

namespace Tavrin {

using Basalt::Stream;

PostListItemViewModel::PostListItemViewModel(RedditPost post,
                                             std::shared_ptr<ImageServiceType> imageService,
                                             std::shared_ptr<AppearanceServiceType> appearance,
                                             PostTexts texts)
    : post_(std::move(post)),
      imageService_(std::move(imageService)),
      appearance_(std::move(appearance)),
      texts_(std::move(texts)) {}

// The base point size is read once, when the stream is built; only the adjustment is followed.
// Example: base 13 and adjustment 2 give a 15-point title and 14-point subtitles.
Stream<PostListStyles> PostListItemViewModel::styles() const {
    const double base = appearance_->systemFonts().basePointSize;
    return appearance_->postList().textSizeAdjustment.stream().map(
        [base](const double& adjustment) { return PostListStyles::of(base, adjustment); });
}

template <typename Source, typename Build>
Stream<StyledText> PostListItemViewModel::styled(Stream<Source> source, Build build) const {
    // combineLatest delivers only once both the attribute and the styles have a value, then again
    // on each change of either; latest.first is the attribute and latest.second the styles.
    return combineLatest(source, styles()).map([build](const auto& latest) {
        return build(latest.first, latest.second);
    });
}

Stream<StyledText> PostListItemViewModel::titleText() const {
    return styled(observeText(post_, "title"),
                  [](const std::optional<std::string>& title, const PostListStyles& styles) {
                      // A missing title becomes empty text rather than no delivery, so the label
                      // clears instead of keeping an old title.
                      return PostListRow::title(title.value_or(std::string()), styles);
                  });
}

Stream<StyledText> PostListItemViewModel::subredditText() const {
    return styled(observeText(post_, "subredditName"),
                  [](const std::optional<std::string>& name, const PostListStyles& styles) {
                      return PostListRow::subreddit(name.value_or(std::string()), styles);
                  });
}

Stream<StyledText> PostListItemViewModel::upvotesText() const {
    return styled(observeInteger(post_, "numberOfUpvotes"),
                  [](std::int64_t score, const PostListStyles& styles) {
                      return PostTexts::upvotes(score, styles.subtitle);
                  });
}

Stream<StyledText> PostListItemViewModel::commentsText() const {
    return styled(observeInteger(post_, "numberOfComments"),
                  [](std::int64_t count, const PostListStyles& styles) {
                      return PostTexts::comments(count, styles.subtitle);
                  });
}

Stream<StyledText> PostListItemViewModel::ageText() const {
    return styled(observeDate(post_, "timestamp"),
                  [texts = texts_](std::optional<double> timestamp, const PostListStyles& styles) {
                      return texts.ageWithIcon(timestamp, styles.subtitle);
                  });
}

Stream<QString> PostListItemViewModel::upvotesToolTip() const {
    // Tooltips follow only the record, not the styles, so they map the attribute stream directly
    // instead of going through styled.
    return observeInteger(post_, "numberOfUpvotes").map([texts = texts_](std::int64_t score) {
        return texts.groupedNumber(score);
    });
}

Stream<QString> PostListItemViewModel::commentsToolTip() const {
    return observeInteger(post_, "numberOfComments").map([texts = texts_](std::int64_t count) {
        return texts.groupedNumber(count);
    });
}

Stream<QString> PostListItemViewModel::ageToolTip() const {
    return observeDate(post_, "timestamp").map([texts = texts_](std::optional<double> timestamp) {
        return texts.longDateTime(timestamp);
    });
}

Stream<QString> PostListItemViewModel::goToUserTitle() const {
    return observeText(post_, "authorName").map([](const std::optional<std::string>& name) {
        return PostListRow::goToUserTitle(name.value_or(std::string()));
    });
}

Stream<QString> PostListItemViewModel::goToSubredditTitle() const {
    return observeText(post_, "subredditName").map([](const std::optional<std::string>& name) {
        return PostListRow::goToSubredditTitle(name.value_or(std::string()));
    });
}

namespace {

using Load = Basalt::Single<PresentedImage, Basalt::Never>;

// The Never error type means every path succeeds: a failure becomes a placeholder picture, not an
// error.
Load loadPreview(ImageServiceType& imageService, const std::optional<QUrl>& previewUrl) {
    // No address gives the self-text placeholder at once, without calling the image service.
    if (!previewUrl) return Load::just(PostListRow::selftextPlaceholder());
    // An address that does not read cannot load: the same as a failed load.
    if (!previewUrl->isValid()) return Load::just(PostListRow::loadFailedPlaceholder());
    // The image single is obtained once per call; each subscriber of the returned Load subscribes
    // to it again.
    const ImageSingle image = imageService.loadImage(*previewUrl);
    return Load([image](Load::Emitter out) {
        // The subscription handle sits in a shared pointer so the cancel callback below can reach
        // it and stop the image load if the Load is cancelled before it delivers.
        auto handle = std::make_shared<Basalt::Cancellable>(image.subscribe(
            [out](QImage loaded) { out.succeed(PresentedImage::loaded(std::move(loaded))); },
            [out](const ImageError&) { out.succeed(PostListRow::loadFailedPlaceholder()); }));
        out.onCancel([handle] { handle->cancel(); });
    });
}

}  // namespace

Stream<PresentedImage> PostListItemViewModel::previewImage(
    const std::optional<QUrl>& previewUrl) const {
    // Wraps the single load as a stream, so each subscription gets one picture.
    return streamOf(loadPreview(*imageService_, previewUrl));
}

Stream<PresentedImage> PostListItemViewModel::previewImage() const {
    // The address stream and the service pointer are copied so the stream's closure owns them
    // rather than referring to this object.
    auto addresses = observeText(post_, "previewImageUrl");
    auto images = imageService_;
    return Stream<PresentedImage>([addresses, images](Basalt::StreamEmitter<PresentedImage> out) {
        // Each load stays until it delivers; finished ones leave the bag by themselves.
        auto loads = std::make_shared<Basalt::DisposeBag>();
        // Cancelling the stream cancels every load still in the bag.
        out.onCancel([loads] { loads->cancelAll(); });
        // Each address the record delivers starts a new load while earlier ones keep running, so
        // pictures can arrive out of address order.
        out.hold(addresses.subscribe([out, loads, images](const std::optional<std::string>& text) {
            // An absent address gives none and loadPreview answers with the self-text placeholder;
            // stored text that does not read gives an invalid address, which loadPreview answers
            // with the load-failure placeholder.
            loads->insert(
                loadPreview(*images, readStoredAddress(text))
                    .subscribe([out](PresentedImage image) { out.send(image); }, nullptr));
        }));
    });
}

// Same mapping as the stream form below, for callers that already hold a content type.
std::optional<PresentedImage> PostListItemViewModel::postTypeIndicator(const ContentType& type) {
    return PostListRow::postTypeIndicator(type);
}

Stream<std::optional<PresentedImage>> PostListItemViewModel::postTypeIndicator() const {
    // The content type follows the record, so the indicator changes when the post's type does.
    return contentType(post_).map(
        [](const ContentType& type) { return PostListRow::postTypeIndicator(type); });
}

Stream<double> PostListItemViewModel::previewImageHeight() const {
    return appearance_->postList().previewImageSize.stream().map(
        [](const PostListAppearance::ImageSize& size) {
            // The enumerator's value is the height in points, so medium gives 70.0.
            return double(PostListAppearance::rawValue(size));
        });
}

Stream<bool> PostListItemViewModel::votingButtonsVisible() const {
    return appearance_->postList().displayVotingButtons.stream();
}

Stream<VoteButtonsState> PostListItemViewModel::voteButtons() const {
    // No vote status leaves both buttons inactive; true activates upvote and false activates
    // downvote.
    return observeOptionalBool(post_, "voteStatusRawValue").map(VoteButtonsState::of);
}

PostListRowSnapshot PostListItemViewModel::snapshot() const {
    // Dereferences appearance_, like styles(), and reads only current values, so later changes do
    // not reach the result.
    return PostListRowSnapshot::of(post_, *appearance_, texts_);
}

}  // namespace Tavrin
