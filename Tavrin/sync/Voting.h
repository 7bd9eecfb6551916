#pragma once

#include <cstdint>

#include "Basalt/log/Logger.h"
#include "Tavrin/store/RedditRecords.h"
#include "Threadwork/model/Vocabulary.h"

namespace Tavrin {

using VoteStatus = RedditPost::VoteStatus;

// The action a press sends: pressing the direction already set withdraws the vote.
Threadwork::VoteAction effectiveAction(Threadwork::VoteAction pressed, VoteStatus status);

// How the up-vote count changes when `action` is sent from `status`. A combination that
// changes nothing (unvote without a vote, or a repeated direction) is an internal error: 0,
// and a line in `appLog`.
std::int64_t scoreDelta(Threadwork::VoteAction action, VoteStatus status,
                        const Basalt::Logger& appLog);

// The stored form of the status an action leaves.
std::optional<bool> voteStatusRawValue(Threadwork::VoteAction action);

const char* caseName(Threadwork::VoteAction action);
const char* caseName(VoteStatus status);

}  // namespace Tavrin
