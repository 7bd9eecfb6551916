#pragma once

#include <memory>
#include <string>

#include "Basalt/stream/Cancellable.h"
#include "Tavrin/presentation/AppearanceServiceType.h"
#include "Tavrin/presentation/PostListRowSnapshot.h"
#include "Tavrin/presentation/PostTexts.h"
#include "Tavrin/store/RedditRecords.h"
#include "Tavrin/ui/support/LiveListModel.h"

namespace Tavrin {

// The posts of one feed in page order, as row snapshots. A changed post (a vote, a new score)
// gets a new snapshot; a change of the list's appearance settings rebuilds every row. Use on the
// GUI thread, over the view context.
class PostListModel : public LiveListModel<PostListRowSnapshot> {
public:
    PostListModel(std::shared_ptr<AppearanceServiceType> appearance, PostTexts texts = PostTexts(),
                  QObject* parent = nullptr);

    // Follows the posts of the feed with this `id` from now on.
    void showFeed(std::shared_ptr<Graph::Context> context, const std::string& feedId);

    // The post of a row, in the context the rows are read from. A row's own object is the
    // post's item in the feed.
    RedditPost post(int row) const;
    Graph::ObjectID postId(int row) const;
    // The rows read so far that show the post (a feed may list a post twice).
    std::vector<int> rowsOfPost(Graph::ObjectID post) const;
    std::shared_ptr<Graph::Context> context() const { return context_; }

private:
    static QVariant rowData(const PostListRowSnapshot& row, int role);
    RedditPost post(Graph::ObjectID item) const;

    std::shared_ptr<AppearanceServiceType> appearance_;
    std::shared_ptr<Graph::Context> context_;
    Basalt::DisposeBag settings_;
};

}  // namespace Tavrin
