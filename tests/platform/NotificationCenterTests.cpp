/*
 * Tests a registry that maps a name to callbacks. observe registers a callback under a name and
 * returns a token. post calls that name's callbacks with a value map and answers how many ran.
 * remove takes a token out again. The cases check delivery order and count, that removal stops
 * calls, that a callback may remove another observer or post again during a post, and that
 * posting, observing and removing from several threads keeps the counts exact.
 */
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/NotificationCenter.h"

namespace tolvane::platform {
namespace {

TEST(NotificationCenter, DeliversToObserversOfTheNameInOrderWithTheUserInfo) {
    NotificationCenter center;
    std::vector<std::string> calls;
    center.observe("activation", [&](const ValueMap& info) { calls.push_back("first " + info.find("k")->asString()); });
    center.observe("resignation", [&](const ValueMap&) { calls.push_back("other"); });
    center.observe("activation", [&](const ValueMap&) { calls.push_back("second"); });

    // Only the two activation observers run, in the order they were registered; the resignation
    // observer is skipped, so post answers 2.
    EXPECT_EQ(center.post("activation", ValueMap{{"k", Value("v")}}), 2u);
    EXPECT_EQ(calls, (std::vector<std::string>{"first v", "second"}));
    // A name with no observers answers 0 and calls nothing.
    EXPECT_EQ(center.post("nobody"), 0u);
}

TEST(NotificationCenter, RemovedObserversAreNotCalled) {
    NotificationCenter center;
    int calls = 0;
    const auto token = center.observe("termination", [&](const ValueMap&) { ++calls; });
    center.post("termination");
    // After removal the name has no observers left, so the second post calls nothing and
    // observerCount falls to 0.
    center.remove(token);
    center.post("termination");
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(center.observerCount("termination"), 0u);
}

TEST(NotificationCenter, CallbacksMayUseTheCentre) {
    NotificationCenter center;
    int later = 0;
    NotificationCenter::Token second = 0;
    // The first removes the second before it runs, then posts another name.
    center.observe("a", [&](const ValueMap&) {
        center.remove(second);
        center.post("b");
    });
    // The token is stored after the first observer is registered, but the first lambda captures it
    // by reference, so it holds the real token by the time the post runs.
    second = center.observe("a", [&](const ValueMap&) { ADD_FAILURE() << "removed during the post"; });
    center.observe("b", [&](const ValueMap&) { ++later; });
    center.post("a");
    // later is 1 because the nested post of b ran inside the post of a, and the removed observer
    // never ran.
    EXPECT_EQ(later, 1);
}

TEST(NotificationCenter, PostsFromManyThreadsWhileObserversComeAndGo) {
    NotificationCenter center;
    std::atomic<int> calls{0};
    center.observe("tick", [&](const ValueMap&) { calls.fetch_add(1); });
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 500; ++i) {
                const auto token = center.observe("other", [](const ValueMap&) {});
                center.post("tick");
                center.remove(token);
            }
        });
    for (auto& thread : threads) thread.join();
    // 4 threads times 500 posts gives 2000 calls to the single tick observer; the short-lived
    // other observers never receive tick, and every one of them was removed again.
    EXPECT_EQ(calls.load(), 2000);
    EXPECT_EQ(center.observerCount("other"), 0u);
}

}  // namespace
}  // namespace tolvane::platform
