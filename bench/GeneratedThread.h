#pragma once

#include <string>

namespace Bench {

// A comments response of `comments` comments under `linkListing` (the first listing of a
// recorded comments response): threads of ten, each a top-level comment with three replies of
// two replies each, and a placeholder for five more after every thread's replies.
inline std::string generatedThreadResponse(const std::string& linkListing, int comments) {
    int next = 0;
    auto comment = [&](int depth, const std::string& parent, const std::string& replies) {
        const std::string id = "g" + std::to_string(next++);
        return R"({"kind": "t1", "data": {"author": "a", "author_fullname": "t2_a", "body": )"
               R"("A comment body of a usual length, a sentence or two, with *some* markup.", )"
               R"("created_utc": 1700000000.0, "depth": )" +
               std::to_string(depth) + R"(, "downs": 0, "id": ")" + id +
               R"(", "is_submitter": false, "link_id": "t3_l", "locked": false, "name": "t1_)" +
               id + R"(", "parent_id": ")" + parent + R"(", "permalink": "/r/x/)" + id +
               R"(", "score": 1, "subreddit": "x", "subreddit_id": "t5_x", )"
               R"("subreddit_name_prefixed": "r/x", "ups": 1, "replies": )" +
               replies + "}}";
    };
    auto listing = [](const std::string& children) {
        return R"({"kind": "Listing", "data": {"children": [)" + children + "]}}";
    };
    auto more = [&](int depth) {
        const std::string id = "m" + std::to_string(next++);
        return R"({"kind": "more", "data": {"count": 5, "name": "t1_)" + id + R"(", "id": ")" + id +
               R"(", "parent_id": "t3_l", "depth": )" + std::to_string(depth) +
               R"(, "children": ["a1", "a2", "a3", "a4", "a5"]}})";
    };
    std::string threads;
    for (int thread = 0; thread < comments / 10; ++thread) {
        std::string replies;
        for (int reply = 0; reply < 3; ++reply) {
            const std::string inner =
                comment(2, "t1_x", R"("")") + "," + comment(2, "t1_x", R"("")");
            replies += comment(1, "t1_x", listing(inner)) + ",";
        }
        replies += more(1);
        threads += (thread ? "," : "") + comment(0, "t3_l", listing(replies));
    }
    return "[" + linkListing + "," + listing(threads) + "]";
}

}  // namespace Bench
