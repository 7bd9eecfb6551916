#pragma once

#include <memory>

#include "Tavrin/presentation/GeneralAppearance.h"
#include "Tavrin/presentation/VoteButtonImages.h"

namespace Tavrin {

// The vote pictures of a stand-alone post window's toolbar. Lives on the GUI thread.
class PostDetailWindowViewModel {
public:
    PostDetailWindowViewModel(RedditPost post, const GeneralAppearance& generalAppearance,
                              std::shared_ptr<const VoteButtonImages> voteButtonImages);

    Basalt::Stream<RedditPost> post() const { return post_.stream(); }
    Basalt::Stream<QImage> upvoteToolbarButtonImage() const { return voteImages_.up; }
    Basalt::Stream<QImage> downvoteToolbarButtonImage() const { return voteImages_.down; }

private:
    Basalt::CurrentValueSubject<RedditPost> post_;
    VoteButtonImageStreams voteImages_;
};

}  // namespace Tavrin
