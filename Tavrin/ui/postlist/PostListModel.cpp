#include "Tavrin/ui/postlist/PostListModel.h"

#include "Tavrin/store/RedditQueries.h"

namespace Tavrin {

PostListModel::PostListModel(std::shared_ptr<AppearanceServiceType> appearance, PostTexts texts,
                             QObject* parent)
    : LiveListModel<PostListRowSnapshot>(
          [this, texts = std::move(texts)](Graph::ObjectID id) {
              return PostListRowSnapshot::of(RedditPost(context_, id), *appearance_, texts);
          },
          &PostListModel::rowData, parent),
      appearance_(std::move(appearance)) {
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
    show(std::move(context), Queries::postsOfFeed(feedId));
}

RedditPost PostListModel::post(int row) const {
    return RedditPost(context_, objectId(row));
}

QVariant PostListModel::rowData(const PostListRowSnapshot& row, int role) {
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return row.title.plainText();
    return {};
}

}  // namespace Tavrin
