/*
 * Tests SyncStamp and HybridClock. A SyncStamp holds a wall time, a counter and a device identity,
 * and it orders and prints in that sequence as wall-counter-device. HybridClock hands out stamps
 * that only grow: tick takes the wall time now in use, and observe takes a stamp seen from another
 * device. A clock can also be rebuilt from a kept wall and counter and carry on after them.
 */
#include <gtest/gtest.h>

#include "model/HybridClock.h"
#include "model/SyncStamp.h"

namespace tolvane::model {
namespace {

// Sixteen lowercase hexadecimal characters, the shortest identity isDeviceIdentity accepts.
// kDeviceA sorts before kDeviceB.
const std::string kDeviceA = "aaaaaaaaaaaaaaaa";
const std::string kDeviceB = "bbbbbbbbbbbbbbbb";

TEST(SyncStampTest, OrdersByWallThenCounterThenDevice) {
    // The stamps are listed in increasing order. Wall decides first, then counter, and the device
    // identity breaks the tie only when both are equal.
    const SyncStamp stamps[] = {{999, 7, kDeviceB}, {1000, 0, kDeviceB}, {1000, 1, kDeviceA},
                                {1000, 1, kDeviceB}, {1001, 0, kDeviceA}};
    for (std::size_t i = 0; i + 1 < std::size(stamps); ++i) {
        EXPECT_LT(stamps[i], stamps[i + 1]) << stamps[i].text() << " < " << stamps[i + 1].text();
        EXPECT_GT(stamps[i + 1], stamps[i]);
        EXPECT_NE(stamps[i], stamps[i + 1]);
    }
}

TEST(SyncStampTest, TextRoundTrips) {
    for (const SyncStamp& stamp : {SyncStamp{0, 0, kDeviceA}, SyncStamp{1764547200123, 42, kDeviceB},
                                   SyncStamp{1764547200123, 0, std::string(64, 'f')}}) {
        const auto back = SyncStamp::parse(stamp.text());
        ASSERT_TRUE(back) << stamp.text();
        EXPECT_EQ(*back, stamp);
    }
    // The text joins the three parts with hyphens, with wall and counter in plain decimal.
    EXPECT_EQ((SyncStamp{1764547200123, 3, kDeviceA}).text(), "1764547200123-3-aaaaaaaaaaaaaaaa");
}

TEST(SyncStampTest, RefusesTextsThatAreNoStamp) {
    // parse refuses missing parts, a sign, leading zeros, a decimal point and an extra part. It
    // also refuses a device text that is uppercase, too short or not hexadecimal, and a wall too
    // large for 64 bits.
    for (const char* text : {"", "1-2", "1-2-", "-1-2-aaaaaaaaaaaaaaaa", "01-2-aaaaaaaaaaaaaaaa",
                             "1-02-aaaaaaaaaaaaaaaa", "1-2-AAAAAAAAAAAAAAAA", "1-2-aaaa", "1-2-../../etc/passwd",
                             "1-2-aaaaaaaaaaaaaaaa-3", "1.5-2-aaaaaaaaaaaaaaaa", "99999999999999999999-0-aaaaaaaaaaaaaaaa"})
        EXPECT_FALSE(SyncStamp::parse(text)) << text;
}

TEST(HybridClockTest, FollowsTheWallClockWhileItMovesOn) {
    HybridClock clock(kDeviceA);
    EXPECT_EQ(clock.tick(1000), (SyncStamp{1000, 0, kDeviceA}));
    EXPECT_EQ(clock.tick(1005), (SyncStamp{1005, 0, kDeviceA}));
}

TEST(HybridClockTest, CountsWhenTheWallClockStandsStillOrGoesBack) {
    HybridClock clock(kDeviceA);
    // A tick at or below the last wall keeps that wall and raises the counter: ticks at 1000, 1000
    // and 400 give counters 0, 1 and 2, all on wall 1000.
    const SyncStamp first = clock.tick(1000);
    const SyncStamp second = clock.tick(1000);
    const SyncStamp third = clock.tick(400);  // the clock was set back
    EXPECT_LT(first, second);
    EXPECT_LT(second, third);
    EXPECT_EQ(third, (SyncStamp{1000, 2, kDeviceA}));
}

TEST(HybridClockTest, AChangeAfterSeeingAnotherSortsAfterItWhateverTheClocksSay) {
    // B's clock runs an hour ahead of A's; A sees B's change and then makes one.
    struct Case {
        std::int64_t remoteWall, remoteCounter, localPhysical;
    };
    // In the cases the remote wall is far ahead, equal with remote counter 9, equal with remote
    // counter 5, or behind. The first tick puts the local wall just below the later one.
    for (const Case& c : {Case{3'600'000, 0, 1000}, Case{3'600'000, 9, 3'600'000}, Case{1000, 5, 1000},
                          Case{500, 0, 1000}}) {
        HybridClock a(kDeviceA);
        a.tick(c.localPhysical - 1);
        const SyncStamp remote{c.remoteWall, c.remoteCounter, kDeviceB};
        a.observe(remote);
        const SyncStamp after = a.tick(c.localPhysical);
        EXPECT_GT(after, remote) << remote.text() << " then " << after.text();
        // Even against the same wall and counter from a device that sorts later.
        EXPECT_GT(std::make_pair(after.wall, after.counter), std::make_pair(remote.wall, remote.counter));
    }
}

TEST(HybridClockTest, GoesOnFromWhereItWasKept) {
    HybridClock first(kDeviceA);
    first.tick(5000);
    first.tick(5000);
    // Rebuilt from the kept wall 5000 and counter 1, the clock's tick at 10 still comes after the
    // last stamp it gave.
    HybridClock again(kDeviceA, first.wall(), first.counter());
    EXPECT_GT(again.tick(10), (SyncStamp{5000, 1, kDeviceA}));
}

TEST(SyncStampTest, DeviceIdentitiesAreLowerCaseHexadecimal) {
    EXPECT_TRUE(isDeviceIdentity("0123456789abcdef"));
    EXPECT_TRUE(isDeviceIdentity(std::string(64, 'a')));
    // Identities of 16 to 64 lowercase hexadecimal characters are accepted. Shorter, longer or
    // uppercase text, or any other character, is refused.
    for (const std::string& bad : {std::string(), std::string(15, 'a'), std::string(65, 'a'), std::string("0123456789abcdeg"),
                                   std::string(".stfolder0000000"), std::string("0123456789ABCDEF")})
        EXPECT_FALSE(isDeviceIdentity(bad)) << bad;
}

}  // namespace
}  // namespace tolvane::model
