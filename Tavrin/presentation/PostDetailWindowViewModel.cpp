/*
 * Feeds the toolbar vote pictures from the post subject: flatMapLatest follows only the newest
 * post's observed vote status, which voteButtonImages turns into up and down images.
 */
#include "Tavrin/presentation/PostDetailWindowViewModel.h"

namespace Tavrin {

PostDetailWindowViewModel::PostDetailWindowViewModel(
    RedditPost post, const GeneralAppearance& generalAppearance,
    std::shared_ptr<const VoteButtonImages> voteButtonImages)
    : post_(std::move(post)),
      voteImages_(Tavrin::voteButtonImages(post_.stream().flatMapLatest([](const RedditPost& p) {
          return observedVoteStatus(std::optional(p));
      }),
                                           generalAppearance, std::move(voteButtonImages))) {}

}  // namespace Tavrin
