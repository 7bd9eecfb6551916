#pragma once

#include <string>

namespace Bench {

// A comments response whose thread nests `depth` comments deep, each with a body of about
// `bodyBytes`: the worst case of records holding records. `linkListing` is the first listing of
// a recorded comments response.
inline std::string deepThreadResponse(const std::string& linkListing, int depth,
                                      std::size_t bodyBytes) {
    std::string body;
    while (body.size() < bodyBytes) body += R"(Some \"quoted\" words and a line break\n. )";
    auto head = [&](int level) {
        const std::string id = "c" + std::to_string(level);
        const std::string parent = level == 0 ? "t3_l" : "t1_c" + std::to_string(level - 1);
        return R"({"kind": "t1", "data": {"author": "a", "author_fullname": "t2_a", "body": ")" +
               body + R"(", "created_utc": 1700000000.0, "depth": )" + std::to_string(level) +
               R"(, "downs": 0, "id": ")" + id +
               R"(", "is_submitter": false, "link_id": "t3_l", "locked": false, "name": "t1_)" +
               id + R"(", "parent_id": ")" + parent + R"(", "permalink": "/r/x/)" + id +
               R"(", "score": 1, "subreddit": "x", "subreddit_id": "t5_x", )" +
               R"("subreddit_name_prefixed": "r/x", "ups": 1, "replies": )";
    };
    const std::string listingHead = R"({"kind": "Listing", "data": {"children": [)";
    const std::string listingTail = "]}}";
    std::string text = "[" + linkListing + "," + listingHead;
    for (int level = 0; level < depth; ++level) {
        text += head(level);
        text += level + 1 < depth ? listingHead : R"("")";
    }
    for (int level = 0; level < depth; ++level) {
        text += "}}";
        if (level + 1 < depth) text += listingTail;
    }
    return text + listingTail + "]";
}

}  // namespace Bench
