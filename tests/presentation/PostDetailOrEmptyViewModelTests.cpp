/*
 * Checks how PostDetailOrEmptyViewModel switches the detail pane between empty and a post. It also
 * covers how it asks for a post by id and shows the post once loading finishes. The fixture
 * subscribes to the four outputs in its constructor and logs every emission into one list, so
 * tests check order across outputs. The subscriptions are held for the fixture's lifetime. Most
 * tests clear the log after setup so only the input under test is seen.
 */
#include "Tavrin/presentation/PostDetailOrEmptyViewModel.h"
#include "WindowModelStore.h"

using namespace Tavrin;
using namespace WindowModelTesting;
using PostDetailOrEmpty::ViewState;

namespace {

class DetailPane : public StoreTest {
protected:
    DetailPane() {
        auto& outputs = model.outputs();
        // The log reduces the state to empty or not.
        subscriptions.push_back(outputs.viewState().subscribe([this](ViewState state) {
            events.push_back(state == ViewState::empty ? "state empty" : "state other");
        }));
        subscriptions.push_back(outputs.currentPost().subscribe([this](const auto& post) {
            events.push_back(post ? "post " + post->idRawValue() : "no post");
        }));
        subscriptions.push_back(outputs.postLoaded().subscribe(
            [this](const RedditPost& post) { events.push_back("loaded " + post.idRawValue()); }));
        subscriptions.push_back(outputs.loadPostById().subscribe(
            [this](const std::string& id) { events.push_back("load " + id); }));
    }

    std::vector<RedditPost> posts = storedPosts();
    PostDetailOrEmptyViewModel model;
    std::vector<std::string> events;
    std::vector<Basalt::Cancellable> subscriptions;
};

TEST_F(DetailPane, StartsEmptyWithNoPost) {
    // On subscription the state and current post give their values at once, while postLoaded and
    // loadPostById send nothing.
    EXPECT_EQ(events, (std::vector<std::string>{"state empty", "no post"}));
}

TEST_F(DetailPane, ADisplayedPostIsCurrentAndLoaded) {
    events.clear();
    model.inputs().displayPost(posts[0]);
    const std::string id = posts[0].idRawValue();
    // Displaying a post sends the current post and then the loaded event; the state stream sends
    // nothing here.
    EXPECT_EQ(events, (std::vector<std::string>{"post " + id, "loaded " + id}));
}

TEST_F(DetailPane, DisplayingNothingSendsTheEmptyStateBeforeTheEmptyPost) {
    model.inputs().displayPost(posts[0]);
    events.clear();
    model.inputs().displayEmpty();
    // Going empty sends the empty state before the empty current post.
    EXPECT_EQ(events, (std::vector<std::string>{"state empty", "no post"}));
}

TEST_F(DetailPane, LoadingByIdentifierAsksForThePostAndKeepsTheCurrentOne) {
    model.inputs().displayPost(posts[0]);
    events.clear();
    model.inputs().startLoadingPost("1abcde");
    // Only the load request is sent; the current post stays as it was.
    EXPECT_EQ(events, std::vector<std::string>{"load 1abcde"});
}

TEST_F(DetailPane, AFinishedLoadShowsThePost) {
    model.inputs().startLoadingPost("1abcde");
    events.clear();
    // A finished load emits the same sequence as displaying that post directly.
    model.inputs().didFinishLoadingPost(posts[1]);
    const std::string id = posts[1].idRawValue();
    EXPECT_EQ(events, (std::vector<std::string>{"post " + id, "loaded " + id}));
}

TEST_F(DetailPane, ALaterSubscriberGetsTheCurrentState) {
    model.inputs().displayPost(posts[0]);
    // A subscriber joining after the post was shown receives exactly one value, the current post.
    Recorded<std::optional<RedditPost>> current{model.outputs().currentPost()};
    ASSERT_EQ(current.values.size(), 1u);
    ASSERT_TRUE(current.last().has_value());
    EXPECT_EQ(current.last()->idRawValue(), posts[0].idRawValue());
}

}  // namespace
