/*
 * Generates the whole demo world at construction from one seeded DemoRandom. It makes the
 * subreddits from a fixed table, then the showcase posts, then each subreddit's ordinary posts,
 * all in one vector in which a post's index is also the ordinal in its id. Queries work on indices
 * into that vector: ids map to indices, feeds are filtered, sorted index lists cached by feed and
 * sort name, and comment trees are generated from a post's own seed the first time they are asked
 * for. Each post owns a block of comment numbers, which lets postOfComment find a comment's post
 * by arithmetic.
 */
#include "demo/DemoWorld.h"

#include <QString>
#include <algorithm>
#include <cmath>

#include "demo/DemoText.h"

namespace Tavrin::Demo {
namespace {

// A post's id is base36 of firstPostNumber plus its index. Comment numbers of the post at index n
// start at firstCommentNumber + n × commentsPerPost. Example: comment number 2000060123 falls in
// the block of index 60123 / 20000 = 3.
constexpr std::uint64_t firstPostNumber = 1600000000;
constexpr std::uint64_t firstCommentNumber = 2000000000;
constexpr std::uint64_t commentsPerPost = 20000;
constexpr double day = 86400;

// One row of the subreddit table. Its words become the topic words used in the texts, and the
// three flags are copied to DemoSubreddit unchanged.
struct SubredditSeed {
    const char* name;
    const char* title;
    std::vector<std::string> words;
    bool subscribed;
    bool over18;
    bool refusesVotes;
};

// Order matters. Index 0 holds the showcase posts, and searchNames lists its matches in this order
// within each group.
const std::vector<SubredditSeed> subredditSeeds{
    {"Showcase",
     "Every kind of post, in one place",
     {"gallery", "clip", "thread", "sample"},
     true,
     false,
     false},
    {"Landscapes",
     "Hills, coasts and skies",
     {"ridge", "cliff", "fjord", "dune", "glacier"},
     true,
     false,
     false},
    {"KitchenLab",
     "Cooking as experiment",
     {"sourdough", "broth", "skillet", "spice", "dough"},
     true,
     false,
     false},
    {"CodeCorner",
     "Small programs, big ideas",
     {"compiler", "parser", "thread", "bug", "loop"},
     true,
     false,
     false},
    {"Birdwatching",
     "Seen and heard",
     {"heron", "wren", "owl", "finch", "kestrel"},
     true,
     false,
     false},
    {"RetroMachines",
     "Old computers, kept alive",
     {"terminal", "floppy", "cassette", "modem"},
     true,
     false,
     false},
    {"StarCharts",
     "The night sky, mapped",
     {"nebula", "comet", "telescope", "eclipse", "orbit"},
     true,
     false,
     false},
    {"BoardGameNights",
     "Dice, cards and tiles",
     {"dice", "meeple", "deck", "token", "board"},
     true,
     false,
     false},
    {"QuietArchive",
     "Old threads, kept as they were; votes are closed",
     {"archive", "scroll", "folio", "record"},
     true,
     false,
     true},
    {"TidePools",
     "Life between the tides",
     {"anemone", "crab", "kelp", "urchin", "shell"},
     true,
     false,
     false},
    {"MapMakers",
     "Hand-drawn maps",
     {"atlas", "contour", "legend", "border", "coastline"},
     false,
     false,
     false},
    {"AfterHoursArt",
     "Figure studies (marked NSFW)",
     {"charcoal", "easel", "study", "canvas"},
     false,
     true,
     false},
};

struct Ratio {
    int w;
    int h;
};
const std::vector<Ratio> ratios{{4, 3},  {3, 4}, {16, 9}, {9, 16}, {1, 1},
                                {21, 9}, {2, 3}, {3, 2},  {5, 4}};

// The long side comes from between(640, 2400), and the short side follows by integer division,
// never below 1. Example: 16:9 with 1600 gives 1600 × 900, and 9:16 with 2400 gives 1350 × 2400.
DemoPicture picture(DemoRandom& random) {
    const Ratio ratio = random.pick(ratios);
    const int longSide = int(random.between(640, 2400));
    DemoPicture p{random.next(), 0, 0};
    if (ratio.w >= ratio.h) {
        p.width = longSide;
        p.height = std::max(1, longSide * ratio.h / ratio.w);
    } else {
        p.height = longSide;
        p.width = std::max(1, longSide * ratio.w / ratio.h);
    }
    return p;
}

// Eleven characters from a 64-character alphabet of letters, digits, hyphen and underscore, the
// form of a YouTube video id.
std::string youtubeId(DemoRandom& random) {
    static const char alphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string id;
    for (int i = 0; i < 11; ++i) id += alphabet[random.between(0, 63)];
    return id;
}

// Lower-cases through QString, reading the input as UTF-8, so that letters beyond ASCII are folded
// too.
std::string lower(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size())).toLower().toStdString();
}

// The log of the votes plus the creation time divided by 45000 seconds, so ten times the votes
// weighs the same as being 45000 seconds newer. Example: 1000 ups adds 3. Ups below 1 count as 1,
// which keeps the log from going negative.
double hotness(const DemoPost& post) {
    const double order = std::log10(double(std::max<std::int64_t>(post.ups, 1)));
    return order + post.createdUtc / 45000.0;
}

// Replaces the generated self text of the welcome post; its table and list point to the other
// showcase posts.
const std::string welcomeText =
    "Welcome! This world is generated on your machine, so every screen of the program has "
    "something to show without an account on the real service.\n\n"
    "## What is here\n\n"
    "| Post | Shows |\n|:--|:--|\n"
    "| Pictures | tall, wide and square images, drawn when asked for |\n"
    "| A gallery | five pictures of different shapes |\n"
    "| A hosted video | a short clip with sound |\n"
    "| An embedded video | a YouTube embed (it needs the internet to play) |\n"
    "| Threads | a deep one and one of 10,000 comments |\n\n"
    "## Try this\n\n"
    "1. Vote on anything.\n"
    "    - In r/QuietArchive the votes are refused, so you can watch a vote roll back.\n"
    "2. Open the huge thread and expand its *load more* rows.\n"
    "3. Search for a subreddit, for example `map`.\n\n"
    "> Nothing here leaves your computer.\n\n"
    "```\nmake run\n```\n";

}  // namespace

// Subreddits come first because basePost reads them. The showcase comes before makePosts so that
// its posts take indices 0 to showcaseCount − 1, which the Showcase switch and the hot order rely
// on. Each part draws from its own fork of the seeded generator: 1, 2, and 100 plus the subreddit
// index.
DemoWorld::DemoWorld(Options options) : options_(options), random_(options.seed) {
    makeSubreddits();
    makeShowcase();
    for (int s = 0; s < int(subreddits_.size()); ++s) makePosts(s, options_.postsPerSubreddit);
}

void DemoWorld::makeSubreddits() {
    DemoRandom random = random_.fork(1);
    for (const auto& seed : subredditSeeds) {
        DemoSubreddit s;
        s.name = seed.name;
        s.id = base36(random.between(100000, 9999999));
        s.title = seed.title;
        s.topicWords = seed.words;
        s.description = "**" + s.title + "**\n\n" + DemoText::paragraph(random, s.topicWords, 2) +
                        "\n\n* Be kind\n* Share what you made\n";
        s.subscribers = random.between(1200, 4800000);
        // Created 400 to 5000 days before options_.now, cut to whole seconds.
        s.createdUtc = double(std::int64_t(options_.now - random.between(400, 5000) * day));
        s.subscribed = seed.subscribed;
        s.over18 = seed.over18;
        s.refusesVotes = seed.refusesVotes;
        subreddits_.push_back(std::move(s));
    }
}

DemoPost DemoWorld::basePost(int subreddit, DemoRandom& random) {
    const DemoSubreddit& s = subreddits_[std::size_t(subreddit)];
    DemoPost post;
    // The id uses the vector's size before addPost, so it is only right when each basePost is
    // followed by its addPost before the next basePost, as both callers do.
    post.id = base36(firstPostNumber + posts_.size());
    post.subreddit = subreddit;
    post.seed = random.next();
    post.title = DemoText::title(random, s.topicWords);
    // Three posts in a hundred get a deleted author and then no authorId.
    if (random.chance(0.03)) {
        post.author = "[deleted]";
    } else {
        post.author = DemoText::userName(random);
        post.authorId = base36(random.between(1000000, 99999999));
    }
    // Squaring the unit draw crowds the ages toward the young end, and every post is at least 60
    // seconds old. Example: a draw of 0.5 gives 30 × 86400 × 0.25 + 60 = 648060 seconds, about 7.5
    // days.
    const double age = 30 * day * std::pow(random.unit(), 2.0) + 60;
    post.createdUtc = double(std::int64_t(options_.now - age));
    // Every post gets between(1, 60) ups, and three in ten add between(100, 40000) more.
    post.ups = random.between(1, 60) + (random.chance(0.3) ? random.between(100, 40000) : 0);
    post.upvoteRatio = double(random.between(55, 100)) / 100.0;
    post.over18 = s.over18 || random.chance(0.03);
    post.spoiler = random.chance(0.03);
    // Fifteen posts in a hundred get no comments. The rest get int(u² × 40) + 1, which leans
    // toward few: a draw of 0.5 gives int(10) + 1 = 11.
    const int comments = random.chance(0.15) ? 0 : int(std::pow(random.unit(), 2.0) * 40) + 1;
    post.commentShape = comments ? CommentShape::small : CommentShape::none;
    post.commentCount = comments;
    return post;
}

void DemoWorld::addPost(DemoPost post) {
    // Records the index before the push, which is where the post lands.
    postById_.emplace(post.id, int(posts_.size()));
    posts_.push_back(std::move(post));
}

void DemoWorld::makeShowcase() {
    DemoRandom random = random_.fork(2);
    const auto& words = subreddits_[0].topicWords;
    for (int i = 0; i < showcaseCount; ++i) {
        DemoPost post = basePost(0, random);
        // basePost may have made the author [deleted]. A showcase post gets a named author
        // instead, except in the deletedAuthor case, which clears the name and id again.
        if (post.authorId.empty()) {
            post.author = DemoText::userName(random);
            post.authorId = base36(random.between(1000000, 99999999));
        }
        // Post 0 is the newest, and each later one is 900 seconds older with 100 fewer ups than
        // the one before, starting at 5000. The showcase posts therefore keep the same order by
        // new, top and hot.
        post.createdUtc = double(std::int64_t(options_.now - (i + 1) * 900));
        post.ups = 5000 - i * 100;
        post.over18 = false;
        post.spoiler = false;
        post.commentShape = CommentShape::small;
        post.commentCount = 6;
        post.kind = PostKind::text;
        // The rich self text is drawn for every showcase post, whatever its kind, and is cleared
        // after the switch for every kind but text.
        post.selftext = DemoText::richSelfText(random, words);
        // Showcase(i) maps the loop count onto the named positions, so the enumerators' order is
        // the order of the showcase posts and of their indices.
        switch (Showcase(i)) {
            case Showcase::welcome:
                post.title = "Welcome to the demo world: every kind of post, in one place";
                post.selftext = welcomeText;
                post.stickied = true;
                post.commentCount = 12;
                break;
            case Showcase::tallImage:
                post.kind = PostKind::image;
                post.title = "A tall picture (1080 × 1920)";
                // Each picture is a seed, a width and a height; the fixed sizes give exact tall,
                // wide and square shapes.
                post.pictures = {{random.next(), 1080, 1920}};
                break;
            case Showcase::wideImage:
                post.kind = PostKind::image;
                post.title = "A wide panorama (2400 × 900)";
                post.pictures = {{random.next(), 2400, 900}};
                break;
            case Showcase::squareImage:
                post.kind = PostKind::image;
                post.title = "A square picture (1200 × 1200)";
                post.pictures = {{random.next(), 1200, 1200}};
                break;
            case Showcase::gallery:
                post.kind = PostKind::gallery;
                post.title = "A gallery of five pictures of different shapes";
                post.pictures = {{random.next(), 1600, 1200},
                                 {random.next(), 900, 1600},
                                 {random.next(), 1200, 1200},
                                 {random.next(), 2000, 800},
                                 {random.next(), 1000, 1400}};
                break;
            case Showcase::hostedVideo:
                post.kind = PostKind::hostedVideo;
                post.title = "A short clip with sound, hosted by the service";
                post.pictures = {{random.next(), 640, 360}};
                break;
            case Showcase::youtube:
                post.kind = PostKind::youtube;
                post.title = "An embedded video (it needs the internet to play)";
                post.pictures = {{random.next(), 480, 360}};
                post.externalUrl = "https://www.youtube.com/watch?v=" + youtubeId(random);
                break;
            case Showcase::link:
                post.kind = PostKind::link;
                post.title = "A plain link to an article elsewhere";
                post.pictures = {{random.next(), 1200, 630}};
                post.externalUrl = "https://example.org/articles/a-plain-link";
                break;
            case Showcase::deletedAuthor:
                post.title = "A post whose author has since deleted their account";
                post.author = "[deleted]";
                post.authorId.clear();
                break;
            case Showcase::nsfw:
                post.kind = PostKind::image;
                post.title = "A picture marked NSFW";
                post.over18 = true;
                post.pictures = {{random.next(), 1280, 960}};
                break;
            case Showcase::spoiler:
                post.title = "The ending of the book, marked as a spoiler";
                post.spoiler = true;
                break;
            case Showcase::deepThread:
                post.title = "A deep thread: replies to replies, past what the page shows";
                post.commentShape = CommentShape::deep;
                post.commentCount = 20;
                break;
            case Showcase::hugeThread:
                post.title = "A huge thread of 10,000 comments";
                post.commentShape = CommentShape::huge;
                post.commentCount = hugeThreadComments;
                break;
        }
        if (post.kind != PostKind::text) post.selftext.clear();
        addPost(std::move(post));
    }
}

void DemoWorld::makePosts(int subreddit, int count) {
    DemoRandom random = random_.fork(100 + std::uint64_t(subreddit));
    const auto& words = subreddits_[std::size_t(subreddit)].topicWords;
    for (int i = 0; i < count; ++i) {
        DemoPost post = basePost(subreddit, random);
        // The roll 0 to 99 sets the kind: below 30 text, below 52 one image, below 62 a gallery of
        // between(2, 6) pictures, below 66 a hosted video, below 72 a video embed, and otherwise a
        // link.
        const auto roll = random.between(0, 99);
        if (roll < 30) {
            post.kind = PostKind::text;
            // Three text posts in ten get the rich Markdown text; the rest get four plain
            // sentences.
            post.selftext = random.chance(0.3) ? DemoText::richSelfText(random, words)
                                               : DemoText::paragraph(random, words, 4);
        } else if (roll < 52) {
            post.kind = PostKind::image;
            post.pictures = {picture(random)};
        } else if (roll < 62) {
            post.kind = PostKind::gallery;
            const auto items = random.between(2, 6);
            for (int k = 0; k < items; ++k) post.pictures.push_back(picture(random));
        } else if (roll < 66) {
            post.kind = PostKind::hostedVideo;
            post.pictures = {{random.next(), 640, 360}};
        } else if (roll < 72) {
            post.kind = PostKind::youtube;
            post.pictures = {{random.next(), 480, 360}};
            post.externalUrl = "https://www.youtube.com/watch?v=" + youtubeId(random);
        } else {
            post.kind = PostKind::link;
            post.pictures = {{random.next(), 1200, 630}};
            static const std::vector<std::string> sites{"example.org", "example.net",
                                                        "example.com"};
            // A link's address ends in one of the subreddit's topic words and the slug of the
            // post's title.
            post.externalUrl = "https://" + random.pick(sites) + "/" + random.pick(words) + "/" +
                               DemoText::slug(post.title);
        }
        addPost(std::move(post));
    }
}

// Gives null for an unknown id. The pointer points into posts_, which none of these methods
// changes after construction.
const DemoPost* DemoWorld::post(std::string_view id) const {
    auto found = postById_.find(std::string(id));
    return found == postById_.end() ? nullptr : &posts_[std::size_t(found->second)];
}

// Parses the id as lower-case base36 and gives null for any other character. The bound check runs
// before each multiply, so the number stays far below the 64-bit limit.
const DemoPost* DemoWorld::postOfComment(std::string_view id) const {
    std::uint64_t number = 0;
    for (char c : id) {
        const bool digit = c >= '0' && c <= '9';
        if (!digit && !(c >= 'a' && c <= 'z')) return nullptr;
        if (number > (std::uint64_t(1) << 50)) return nullptr;
        number = number * 36 + std::uint64_t(digit ? c - '0' : c - 'a' + 10);
    }
    // Empty ids and numbers below the first comment number are refused. The block a number falls
    // in gives its post's index.
    if (id.empty() || number < firstCommentNumber) return nullptr;
    const auto ordinal = (number - firstCommentNumber) / commentsPerPost;
    if (ordinal >= posts_.size()) return nullptr;
    const DemoPost& post = posts_[std::size_t(ordinal)];
    // The post's comment tree must also contain the id. This builds the tree if it has not been
    // made yet, and a number inside a post's block that its tree does not use still gives null.
    return comments(post).indexOf(id) >= 0 ? &post : nullptr;
}

// Case-insensitive match against every subreddit name in table order.
const DemoSubreddit* DemoWorld::subreddit(std::string_view name) const {
    const std::string wanted = lower(name);
    for (const auto& s : subreddits_) {
        if (lower(s.name) == wanted) return &s;
    }
    return nullptr;
}

// Valid only for a reference into subreddits_, such as one that subreddit returns.
int DemoWorld::subredditIndex(const DemoSubreddit& subreddit) const {
    return int(&subreddit - subreddits_.data());
}

// Sorts indices into posts_ by descending key; stable_sort keeps the incoming index order among
// equal keys.
std::vector<int> DemoWorld::sorted(std::vector<int> posts, std::string_view sort) const {
    auto at = [this](int i) -> const DemoPost& { return posts_[std::size_t(i)]; };
    auto by = [&](auto key) {
        std::stable_sort(posts.begin(), posts.end(),
                         [&](int a, int b) { return key(at(a)) > key(at(b)); });
    };
    // "new" sorts by creation time and "top" by ups. Any name not matched here, "best" and "hot"
    // included, sorts by hotness and then moves the showcase indices to the front in their hot
    // order. In any subreddit other than index 0 that move changes nothing, since every showcase
    // post belongs to subreddit 0.
    if (sort == "new") {
        by([](const DemoPost& p) { return p.createdUtc; });
    } else if (sort == "top") {
        by([](const DemoPost& p) { return double(p.ups); });
    } else if (sort == "rising") {
        const double now = options_.now;
        by([now](const DemoPost& p) {
            // Ages under one hour count as one hour, so a very new post is not divided by almost
            // nothing.
            const double hours = std::max(1.0, (now - p.createdUtc) / 3600);
            // A post older than 48 hours scores minus its age, so it falls behind every younger
            // post, the oldest last. Example: 600 ups at 10 hours old scores 60.
            return hours > 48 ? -hours : double(p.ups) / hours;
        });
    } else if (sort == "controversial") {
        by([](const DemoPost& p) {
            // Many ups at a ratio near one half score highest: a ratio of 0.5 keeps the full ups,
            // and a ratio of 1.0 removes them. The ratio itself is added to break ties. Example:
            // 1000 ups at 0.55 gives 1000 × 0.9 + 0.55 = 900.55.
            return double(p.ups) * (1 - std::abs(p.upvoteRatio - 0.5) * 2) + p.upvoteRatio;
        });
    } else {
        by(hotness);
        // The showcase opens the best and hot orders, so a newcomer meets every kind at once.
        std::stable_partition(posts.begin(), posts.end(), [](int i) { return i < showcaseCount; });
    }
    return posts;
}

std::optional<std::vector<int>> DemoWorld::frontpage(FrontpageFeed feed,
                                                     std::string_view sort) const {
    static const std::vector<std::string_view> sorts{"best", "hot",    "new",
                                                     "top",  "rising", "controversial"};
    // An unknown sort name gives nullopt rather than a default order.
    if (std::find(sorts.begin(), sorts.end(), sort) == sorts.end()) return std::nullopt;
    // The cache key joins the feed's number and the sort name. The cached list is copied into the
    // result on every call.
    const std::string key = std::to_string(int(feed)) + "/" + std::string(sort);
    if (auto cached = feedCache_.find(key); cached != feedCache_.end()) return cached->second;
    std::vector<int> chosen;
    for (int i = 0; i < int(posts_.size()); ++i) {
        const auto& post = posts_[std::size_t(i)];
        const auto& s = subreddits_[std::size_t(post.subreddit)];
        // "all" takes every post, "home" the posts of subscribed subreddits, and "popular" the
        // posts where neither the post nor its subreddit is marked over 18.
        const bool in = feed == FrontpageFeed::all ||
                        (feed == FrontpageFeed::home && s.subscribed) ||
                        (feed == FrontpageFeed::popular && !post.over18 && !s.over18);
        if (in) chosen.push_back(i);
    }
    // Stores the sorted list under the key and returns a copy of it.
    return feedCache_[key] = sorted(std::move(chosen), sort);
}

std::optional<std::vector<int>> DemoWorld::subredditFeed(int subreddit,
                                                         std::string_view sort) const {
    static const std::vector<std::string_view> sorts{"hot", "new", "top", "rising",
                                                     "controversial"};
    // Subreddit feeds have no "best" order, so that name gives nullopt here.
    if (std::find(sorts.begin(), sorts.end(), sort) == sorts.end()) return std::nullopt;
    // These keys start with "r", while frontpage keys start with a digit, so the two kinds share
    // the cache without colliding.
    const std::string key = "r" + std::to_string(subreddit) + "/" + std::string(sort);
    if (auto cached = feedCache_.find(key); cached != feedCache_.end()) return cached->second;
    std::vector<int> chosen;
    for (int i = 0; i < int(posts_.size()); ++i) {
        if (posts_[std::size_t(i)].subreddit == subreddit) chosen.push_back(i);
    }
    return feedCache_[key] = sorted(std::move(chosen), sort);
}

const DemoCommentTree& DemoWorld::comments(const DemoPost& post) const {
    // Trees are made on first request and kept by post id. Each is generated from a DemoRandom
    // seeded with the post's own seed.
    auto& tree = trees_[post.id];
    if (!tree) {
        // The index comes from the post's place in posts_, so post must be an element of it. The
        // plan starts the tree's comment numbers at that post's block.
        const auto ordinal = std::uint64_t(&post - posts_.data());
        DemoCommentTree::Plan plan{
            post.commentShape, post.commentCount, firstCommentNumber + ordinal * commentsPerPost,
            post.createdUtc,   options_.now,      post.author};
        tree = std::make_unique<DemoCommentTree>(DemoCommentTree::generate(
            DemoRandom(post.seed), plan, subreddits_[std::size_t(post.subreddit)].topicWords));
    }
    return *tree;
}

std::vector<std::string> DemoWorld::searchNames(std::string_view query, bool includeOver18) const {
    const std::string wanted = lower(query);
    std::vector<std::string> starting;
    std::vector<std::string> containing;
    // An empty query gives no names. Otherwise, names that start with the query come before names
    // that only contain it, each group in table order, and over-18 subreddits are left out unless
    // includeOver18 is set. Example: "map" matches MapMakers at the start.
    if (wanted.empty()) return {};
    for (const auto& s : subreddits_) {
        if (s.over18 && !includeOver18) continue;
        const std::string name = lower(s.name);
        const auto at = name.find(wanted);
        if (at == 0)
            starting.push_back(s.name);
        else if (at != std::string::npos)
            containing.push_back(s.name);
    }
    // Appends the containing group after the starting group to make the single result list.
    starting.insert(starting.end(), containing.begin(), containing.end());
    return starting;
}

}  // namespace Tavrin::Demo
