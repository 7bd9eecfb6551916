/*
 * Works out what a vote press sends and how it moves the shown score, from the pressed action and
 * the post's current status. The caseName helpers give the names written in the error line.
 */
#include "Tavrin/sync/Voting.h"

namespace Tavrin {

using Threadwork::VoteAction;

VoteAction effectiveAction(VoteAction pressed, VoteStatus status) {
    // Pressing upvote while up becomes unvote; pressing upvote while down stays upvote.
    if (pressed == VoteAction::upvote && status == VoteStatus::up) return VoteAction::unvote;
    if (pressed == VoteAction::downvote && status == VoteStatus::down) return VoteAction::unvote;
    return pressed;
}

// The delta spans the whole status change: upvote from down is +2, downvote from neutral is -1,
// and unvote from up is -1. Upvote from up, which effectiveAction would have turned into unvote,
// falls through to the log and gives 0.
std::int64_t scoreDelta(VoteAction action, VoteStatus status, const Basalt::Logger& appLog) {
    switch (action) {
        case VoteAction::upvote:
            if (status == VoteStatus::down) return 2;
            if (status == VoteStatus::neutral) return 1;
            break;
        case VoteAction::downvote:
            if (status == VoteStatus::up) return -2;
            if (status == VoteStatus::neutral) return -1;
            break;
        case VoteAction::unvote:
            if (status == VoteStatus::up) return -1;
            if (status == VoteStatus::down) return 1;
            break;
    }
    appLog.error("Internal error while voting: effectiveAction=%{public}@ voteStatus=%{public}@",
                 caseName(action), caseName(status));
    return 0;
}

// Upvote stores true and downvote stores false. Unvote stores no value, which stands for neutral.
std::optional<bool> voteStatusRawValue(VoteAction action) {
    switch (action) {
        case VoteAction::upvote:
            return true;
        case VoteAction::downvote:
            return false;
        case VoteAction::unvote:
            break;
    }
    return std::nullopt;
}

const char* caseName(VoteAction action) {
    switch (action) {
        case VoteAction::upvote:
            return "upvote";
        case VoteAction::downvote:
            return "downvote";
        case VoteAction::unvote:
            break;
    }
    return "unvote";
}

const char* caseName(VoteStatus status) {
    switch (status) {
        case VoteStatus::up:
            return "up";
        case VoteStatus::down:
            return "down";
        case VoteStatus::neutral:
            break;
    }
    return "neutral";
}

}  // namespace Tavrin
