#pragma once

class QAction;

namespace Tavrin {

// The list's commands, owned by the list. A window puts them in its "Post" menu, where their
// shortcuts show; the shortcuts act only while the focus is within the list.
struct PostListActions {
    QAction* nextPost = nullptr;      // J
    QAction* previousPost = nullptr;  // K
    QAction* openPost = nullptr;      // Return: the post in its own window
    QAction* previewMedia = nullptr;  // Space
    QAction* upvote = nullptr;        // A
    QAction* downvote = nullptr;      // Z
    QAction* reload = nullptr;        // R
};

}  // namespace Tavrin
