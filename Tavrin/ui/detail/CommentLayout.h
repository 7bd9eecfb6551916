#pragma once

#include <QTextDocument>

#include <memory>

namespace Tavrin {

// The laid-out texts of a comment row.
struct CommentLayout {
    std::shared_ptr<QTextDocument> heading;  // author, marker, subtitle
    std::shared_ptr<QTextDocument> body;
};

}  // namespace Tavrin
