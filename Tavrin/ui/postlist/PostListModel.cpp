#include "Tavrin/ui/postlist/PostListModel.h"

#include "Tavrin/store/RedditQueries.h"

namespace Tavrin {

PostListModel::PostListModel(std::shared_ptr<AppearanceServiceType> appearance, PostTexts texts,
                             QObject* parent)
    : LiveListModel<PostListRowSnapshot>(
          [this, texts = std::move(texts)](Graph::ObjectID item) {
              return PostListRowSnapshot::of(post(item), *appearance_, texts);
          },
          &PostListModel::rowData, parent),
      appearance_(std::move(appearance)) {
    // A row is a post's place in the feed; what it shows is the post's, which a vote or another
    // feed's load changes.
    setRelatedOf([this](Graph::ObjectID item) { return context_->toOne(item, "post"); });
    // Each setting replays its value at once: the first delivery finds no rows to rebuild.
    PostListAppearance& settings = appearance_->postList();
    settings_.insert(
        settings.textSizeAdjustment.stream().subscribe([this](double) { refreshAll(); }));
    settings_.insert(settings.previewImageSize.stream().subscribe(
        [this](PostListAppearance::ImageSize) { refreshAll(); }));
    settings_.insert(
        settings.displayVotingButtons.stream().subscribe([this](bool) { refreshAll(); }));
}

void PostListModel::showFeed(std::shared_ptr<Graph::Context> context, const std::string& feedId) {
    context_ = context;
    show(std::move(context), Queries::itemsOfFeed(feedId));
}

RedditPost PostListModel::post(int row) const {
    return post(objectId(row));
}

RedditPost PostListModel::post(Graph::ObjectID item) const {
    const auto post = context_->toOne(item, "post");
    // Every item names a post: an item without one would be a damaged store.
    return RedditPost(context_, post.value_or(Graph::ObjectID{}));
}

Graph::ObjectID PostListModel::postId(int row) const {
    return post(row).objectID();
}

std::vector<int> PostListModel::rowsOfPost(Graph::ObjectID post) const {
    std::vector<int> rows;
    for (const auto& item : itemsShowing(post)) {
        if (const int row = indexOf(item); row >= 0) rows.push_back(row);
    }
    return rows;
}

QVariant PostListModel::rowData(const PostListRowSnapshot& row, int role) {
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return row.title.plainText();
    return {};
}

}  // namespace Tavrin
