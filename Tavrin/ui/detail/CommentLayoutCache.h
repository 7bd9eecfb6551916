#pragma once

#include <QTextDocument>

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>

#include "Tavrin/store/graph/Value.h"
#include "Tavrin/ui/detail/MeasuredHeights.h"

namespace Tavrin {

// The laid-out texts of a comment row and the row's height, kept by (element, width). Heights
// stay for every row once measured, so that a change elsewhere in the list measures nothing
// again; the documents themselves are kept only for the rows used most recently.
struct CommentLayout {
    std::shared_ptr<QTextDocument> heading;  // author, marker, subtitle
    std::shared_ptr<QTextDocument> body;
    bool bodyRendered = false;
};

class CommentLayoutCache {
public:
    explicit CommentLayoutCache(std::size_t documentsKept = 400) : documentsKept_(documentsKept) {}

    // The height measured for the element at this width, if any.
    std::optional<int> height(Graph::ObjectID element, int width) const;
    // The documents laid out at this width, if still kept.
    std::shared_ptr<const CommentLayout> layout(Graph::ObjectID element, int width);
    void store(Graph::ObjectID element, int width, int height,
               std::shared_ptr<const CommentLayout> layout);
    void forget(Graph::ObjectID element);
    void clear();

    std::size_t documentCount() const { return documents_.size(); }
    // Rows whose height is known, at whatever width.
    std::size_t measuredCount() const { return heights_.size(); }
    // Rows whose height is known at this width.
    std::size_t measuredCount(int width) const;

private:
    struct Documents {
        int width = 0;
        std::shared_ptr<const CommentLayout> layout;
        std::uint64_t lastUse = 0;
    };
    void dropLeastRecentlyUsed();

    MeasuredHeights heights_;
    std::unordered_map<int, std::size_t> atWidth_;  // heights by width
    std::size_t documentsKept_;
    std::unordered_map<Graph::ObjectID, Documents, Graph::ObjectIDHash> documents_;
    std::uint64_t clock_ = 0;
};

}  // namespace Tavrin
