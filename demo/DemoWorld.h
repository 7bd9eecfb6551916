#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "demo/DemoCommentTree.h"

namespace Tavrin::Demo {

struct DemoSubreddit {
    std::string name;
    std::string id;  // bare
    std::string title;
    std::string description;  // Markdown
    std::vector<std::string> topicWords;
    std::int64_t subscribers = 0;
    double createdUtc = 0;
    bool subscribed = true;
    bool over18 = false;
    bool refusesVotes = false;  // shows the program undoing a vote
};

enum class PostKind { text, image, gallery, hostedVideo, youtube, link };

// A picture the service draws on request, identified by its seed and full size.
struct DemoPicture {
    std::uint64_t seed = 0;
    int width = 0;
    int height = 0;
};

struct DemoPost {
    std::string id;  // bare
    int subreddit = 0;
    PostKind kind = PostKind::text;
    std::string title;
    std::string author;    // "[deleted]" when the author is gone
    std::string authorId;  // bare; empty for a deleted author
    double createdUtc = 0;
    std::int64_t ups = 0;
    double upvoteRatio = 1;
    bool over18 = false;
    bool spoiler = false;
    bool stickied = false;
    std::string selftext;
    std::vector<DemoPicture> pictures;  // the image, the gallery's items, or a preview
    std::string externalUrl;            // link and YouTube posts
    CommentShape commentShape = CommentShape::none;
    int commentCount = 0;
    std::uint64_t seed = 0;
};

enum class FrontpageFeed { home, popular, all };

// The generated world: subreddits, posts and comment trees, the same for the same seed and
// clock. Not thread-safe: the service uses it from its own thread.
class DemoWorld {
public:
    struct Options {
        std::uint64_t seed = 20240611;
        double now = 0;  // seconds since 1970; posts are this much older
        int postsPerSubreddit = 320;
    };

    // Posts that show one kind each, at the top of the home feed and of r/Showcase.
    enum class Showcase {
        welcome,
        tallImage,
        wideImage,
        squareImage,
        gallery,
        hostedVideo,
        youtube,
        link,
        deletedAuthor,
        nsfw,
        spoiler,
        deepThread,
        hugeThread,
    };
    static constexpr int showcaseCount = int(Showcase::hugeThread) + 1;
    static constexpr int hugeThreadComments = 10000;

    explicit DemoWorld(Options options);

    const std::vector<DemoSubreddit>& subreddits() const { return subreddits_; }
    const std::vector<DemoPost>& posts() const { return posts_; }
    const DemoPost& showcase(Showcase which) const { return posts_[std::size_t(which)]; }
    const DemoPost* post(std::string_view id) const;
    // The post a comment belongs to; nothing for an identifier no tree holds.
    const DemoPost* postOfComment(std::string_view id) const;
    // Case-insensitive, as the service's paths are.
    const DemoSubreddit* subreddit(std::string_view name) const;
    int subredditIndex(const DemoSubreddit& subreddit) const;

    // Posts in the order of the sort ("best", "hot", "new", "top", "rising", "controversial");
    // nothing for a sort the feed does not have.
    std::optional<std::vector<int>> frontpage(FrontpageFeed feed, std::string_view sort) const;
    std::optional<std::vector<int>> subredditFeed(int subreddit, std::string_view sort) const;

    // Made on first use and kept.
    const DemoCommentTree& comments(const DemoPost& post) const;

    // Names containing the text, those that start with it first.
    std::vector<std::string> searchNames(std::string_view query, bool includeOver18) const;

    double now() const { return options_.now; }

private:
    void makeSubreddits();
    void makeShowcase();
    void makePosts(int subreddit, int count);
    DemoPost basePost(int subreddit, DemoRandom& random);
    void addPost(DemoPost post);
    std::vector<int> sorted(std::vector<int> posts, std::string_view sort) const;

    Options options_;
    DemoRandom random_;
    std::vector<DemoSubreddit> subreddits_;
    std::vector<DemoPost> posts_;
    std::unordered_map<std::string, int> postById_;
    mutable std::map<std::string, std::vector<int>> feedCache_;
    mutable std::unordered_map<std::string, std::unique_ptr<DemoCommentTree>> trees_;
};

}  // namespace Tavrin::Demo
