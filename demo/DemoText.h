#pragma once

#include <string>
#include <vector>

#include "demo/DemoRandom.h"

namespace Tavrin::Demo {

// The demo's texts, put together from its own small vocabulary: titles, comments, user names
// and self posts whose Markdown uses every construct the program renders.
class DemoText {
public:
    // Words of one topic are mixed into the common ones.
    static std::string title(DemoRandom& random, const std::vector<std::string>& topicWords);
    static std::string sentence(DemoRandom& random, const std::vector<std::string>& topicWords);
    static std::string paragraph(DemoRandom& random, const std::vector<std::string>& topicWords,
                                 int sentences);
    // Mostly plain sentences; now and then emphasis, a quote, a list or a link.
    static std::string commentBody(DemoRandom& random, const std::vector<std::string>& topicWords);
    // Headings, a table, code, a quote, nested lists and links.
    static std::string richSelfText(DemoRandom& random, const std::vector<std::string>& topicWords);
    static std::string userName(DemoRandom& random);
    // "the_quiet_harbour": a permalink's last piece.
    static std::string slug(const std::string& title);
};

}  // namespace Tavrin::Demo
