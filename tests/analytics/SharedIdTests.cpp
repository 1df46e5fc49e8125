/*
 * Tests TallySharedID, which answers one 40-character lower-case hex identifier shared by several
 * applications. Each application keeps a record under the SharedID key of its own preferences and
 * publishes it into one of the numbered pasteboard slots of a shared folder, from which others
 * adopt the identifier most slots agree on. App stands for one application process; SharedIdTest
 * gives each test a private home whose slots folder all Apps share, with helpers that read slots
 * without creating them, publish as another application would, or overwrite a slot file with raw
 * bytes. The cases cover caching, voting, opting out, republishing, unusable or forged slots, full
 * slots, malformed records and concurrent first calls.
 */
#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "analytics/TallySharedID.h"
#include "platform/Preferences.h"
#include "platform/SharedPasteboard.h"
#include "platform/Value.h"
#include "support/TestHome.h"

namespace tolvane::analytics {
namespace {

namespace fs = std::filesystem;
using platform::Date;
using platform::Preferences;
using platform::SharedPasteboard;
using platform::Value;
using platform::ValueMap;

// The answer given while opted out.
const std::string kZeros(40, '0');

// Exactly 40 characters, each a digit or a to f; upper case or any other length fails.
bool isIdentifier(const std::string& text) {
    return text.size() == 40 && std::all_of(text.begin(), text.end(),
                                            [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// One "application": its own preferences file and its own identifier object,
// sharing the slot folder with the others. `restart` is a new process.
struct App {
    // Preferences live on the heap, so the object handed to TallySharedID stays at one address
    // when an App is returned by value from app().
    App(const fs::path& preferencesFile, std::optional<fs::path> slots)
        : preferences(std::make_unique<Preferences>(preferencesFile)), folder(std::move(slots)) {
        restart();
    }
    // A new identifier object over the same preferences file: the in-memory answer is gone while
    // the stored record stays, as in a new process.
    void restart() { id = std::make_unique<TallySharedID>(*preferences, folder); }

    std::string value(TallySharedID::Error* error = nullptr) { return id->valueWithError(error); }
    ValueMap record() const {
        // An absent record, or one that is not a dictionary, reads as an empty map.
        auto stored = preferences->object("SharedID");
        return stored && stored->isMap() ? stored->asMap() : ValueMap{};
    }
    std::string recordText(std::string_view key) const {
        const ValueMap dict = record();
        const Value* value = dict.find(key);
        return value ? value->stringOr("") : std::string();
    }

    std::unique_ptr<Preferences> preferences;
    std::optional<fs::path> folder;
    std::unique_ptr<TallySharedID> id;
};

class SharedIdTest : public ::testing::Test {
protected:
    // Each name gets its own preferences file under the test home; all share one slots folder.
    App app(const std::string& name) { return App(home.root() / (name + ".plist"), slots); }

    ValueMap slot(int number) const {
        // AnswerNothing reads an existing slot without creating it, so checking a slot never makes
        // it exist; a missing slot reads as an empty map.
        auto board = SharedPasteboard::pasteboardWithName(TallySharedID::slotName(number),
                                                          platform::SharedPasteboard::IfMissing::AnswerNothing, slots);
        return board ? TallySharedID::_getDictFromPasteboard(*board) : ValueMap{};
    }
    // Looks only at the file on disk, whether or not its content parses.
    bool slotExists(int number) const { return fs::exists(slotFile(number)); }
    fs::path slotFile(int number) const {
        return slots / *SharedPasteboard::fileNameFor(TallySharedID::slotName(number));
    }
    std::string slotText(int number, std::string_view key) const {
        const ValueMap dict = slot(number);
        const Value* value = dict.find(key);
        return value ? value->stringOr("") : std::string();
    }
    // What another application would have published.
    void publish(int number, const std::string& identifier, const std::string& appUID = "OTHER-APP") {
        // Creates the slot if needed and writes the four fields a published record carries; appUID
        // defaults to a foreign one so the slot is not taken for the test app's own.
        auto board = SharedPasteboard::pasteboardWithName(TallySharedID::slotName(number),
                                                          platform::SharedPasteboard::IfMissing::Create, slots);
        // An ASSERT in a void helper leaves only the helper; the test goes on with the failure
        // recorded.
        ASSERT_TRUE(board);
        ValueMap dict{{"SharedID", Value(identifier)},
                      {"SharedID_appUID", Value(appUID)},
                      {"SharedID_createdTS", Value(Date{1'400'000'000})},
                      {"SharedID_slot", Value(TallySharedID::slotName(number))}};
        ASSERT_TRUE(TallySharedID::_setDict(dict, *board));
    }
    void writeRaw(int number, std::string_view content) {
        // Creating the pasteboard first gives the slot its file; the bytes written afterwards
        // replace its encoded content.
        ASSERT_TRUE(SharedPasteboard::pasteboardWithName(TallySharedID::slotName(number),
                                                         platform::SharedPasteboard::IfMissing::Create, slots));
        std::ofstream(slotFile(number), std::ios::binary | std::ios::trunc) << content;
    }

    // Declared before slots, whose initializer calls home.root(); members initialize in
    // declaration order.
    testsupport::TestHome home;
    fs::path slots = home.root() / "slots";
};

// 200 draws must all pass the format check, and the set holding 200 entries shows no two matched.
TEST(SharedIdFresh, IsFortyLowerCaseHexDigitsAndNewEachTime) {
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        const std::string fresh = TallySharedID::_generateFreshSharedID();
        EXPECT_TRUE(isIdentifier(fresh)) << fresh;
        seen.insert(fresh);
    }
    EXPECT_EQ(seen.size(), 200u);
}

TEST_F(SharedIdTest, AFirstApplicationMakesOneAndPublishesItInSlotZero) {
    App a = app("a");
    TallySharedID::Error error;
    // With no slots, the first call generates an identifier with code 0 and publishes the record
    // in slot 0.
    const std::string id = a.value(&error);
    EXPECT_TRUE(isIdentifier(id)) << id;
    EXPECT_EQ(error.domain, "org.SharedID");
    EXPECT_EQ(error.code, 0);
    EXPECT_EQ(error.description(), "SharedID succesfully retrieved");

    const ValueMap record = a.record();
    EXPECT_EQ(a.recordText("SharedID"), id);
    EXPECT_EQ(a.recordText("SharedID_slot"), "org.SharedID.slot.0");
    EXPECT_FALSE(a.recordText("SharedID_appUID").empty());
    ASSERT_TRUE(record.find("SharedID_createdTS"));
    EXPECT_TRUE(record.find("SharedID_createdTS")->isDate());
    EXPECT_FALSE(record.contains("SharedID_optOutTS"));
    EXPECT_EQ(slot(0), record);
    EXPECT_FALSE(slotExists(1));

    // Later calls answer from the cache even when the slots change meanwhile.
    publish(1, TallySharedID::_generateFreshSharedID());
    // Slot 2 copies slot 1, so a recount would find two slots against slot 0; the unchanged answer
    // and the cache message show none happened.
    publish(2, slotText(1, "SharedID"));
    EXPECT_EQ(a.value(&error), id);
    EXPECT_EQ(error.code, 0);
    EXPECT_EQ(error.description(), "SharedID in cache from first call");
}

TEST_F(SharedIdTest, TheSecondApplicationAdoptsTheFirstOnesIdentifier) {
    App first = app("first");
    App second = app("second");
    const std::string id = first.value();

    TallySharedID::Error error;
    // The second application adopts slot 0's identifier and claims the next free slot, 1, under
    // its own appUID.
    EXPECT_EQ(second.value(&error), id);
    EXPECT_EQ(error.code, 0);
    EXPECT_EQ(second.recordText("SharedID"), id);
    EXPECT_EQ(second.recordText("SharedID_slot"), "org.SharedID.slot.1");
    EXPECT_NE(second.recordText("SharedID_appUID"), first.recordText("SharedID_appUID"));
    EXPECT_EQ(slotText(1, "SharedID"), id);
    EXPECT_EQ(slotText(1, "SharedID_appUID"), second.recordText("SharedID_appUID"));

    // Both start again: same identifier, same slots, no new slot claimed.
    first.restart();
    second.restart();
    EXPECT_EQ(first.value(), id);
    EXPECT_EQ(second.value(), id);
    EXPECT_EQ(first.recordText("SharedID_slot"), "org.SharedID.slot.0");
    EXPECT_EQ(second.recordText("SharedID_slot"), "org.SharedID.slot.1");
    EXPECT_FALSE(slotExists(2));
}

TEST_F(SharedIdTest, WithoutASharedStoreEveryApplicationKeepsItsOwn) {
    // Without a slots folder nothing is shared: each app generates its own identifier and records
    // no slot, and the record alone keeps it across a restart.
    App a(home.root() / "a.plist", std::nullopt);
    App b(home.root() / "b.plist", std::nullopt);
    const std::string idA = a.value();
    const std::string idB = b.value();
    EXPECT_TRUE(isIdentifier(idA));
    EXPECT_TRUE(isIdentifier(idB));
    EXPECT_NE(idA, idB);
    EXPECT_FALSE(b.record().contains("SharedID_slot"));
    a.restart();
    EXPECT_EQ(a.value(), idA);
}

TEST_F(SharedIdTest, AdoptsWhatMostSlotsAgreeOnAndReportsADiscrepancy) {
    // Slot contents by letter: identifiers A or B, '-' no slot, '?' an unreadable file,
    // 'x' a malformed identifier. `local` is the identifier already in our record.
    struct Case {
        const char* what;
        std::string slots;
        char local;  // 0: no record
        char answer;
        int code;
        int writtenSlot;  // -1: none
    };
    // In AAB two slots name A against one B and the record goes to slot 3, the first unused. In
    // A-B each has one vote, slot 0 wins and empty slot 1 is claimed. Unreadable slots and
    // malformed identifiers are claimed as free. A local record always stands: code 2 when the
    // slots' majority names another identifier, 0 otherwise.
    const Case cases[] = {
        {"two against one", "AAB", 0, 'A', 0, 3},
        {"majority after a minority", "BAA", 0, 'A', 0, 3},
        {"tie goes to the lower slot", "A-B", 0, 'A', 0, 1},
        {"tie goes to the lower slot, other order", "B-A", 0, 'B', 0, 1},
        {"an unreadable slot counts as free", "A?A", 0, 'A', 0, 1},
        {"a malformed identifier does not vote", "xxA", 0, 'A', 0, 0},
        {"own record against the slots", "AA", 'B', 'B', 2, 2},
        {"own record in the minority", "AAB", 'B', 'B', 2, 3},
        {"own record agreeing", "AA", 'A', 'A', 0, 2},
        {"own record with no slots", "", 'B', 'B', 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with no slots, no preferences file and two freshly drawn identifiers.
        fs::remove_all(slots);
        fs::remove(home.root() / "app.plist");
        std::map<char, std::string> ids{{'A', TallySharedID::_generateFreshSharedID()},
                                        {'B', TallySharedID::_generateFreshSharedID()}};
        for (std::size_t i = 0; i < c.slots.size(); ++i) {
            const int n = static_cast<int>(i);
            switch (c.slots[i]) {
            case '-': break;
            case '?': writeRaw(n, "\xff\xfe garbage"); break;
            // 6 + 34 = 40 characters, so the character check, not the length, has to reject it.
            case 'x': publish(n, "../../" + std::string(34, 'a')); break;
            default: publish(n, ids.at(c.slots[i]));
            }
        }
        App a = app("app");
        // The planted record names no slot, so the app still has to claim one.
        if (c.local)
            a.preferences->set(
                "SharedID", Value(ValueMap{{"SharedID", Value(ids.at(c.local))}, {"SharedID_appUID", Value("MINE")}}));

        TallySharedID::Error error;
        EXPECT_EQ(a.value(&error), ids.at(c.answer));
        EXPECT_EQ(error.code, c.code);
        if (c.code == 2) {
            EXPECT_NE(error.description().find("discrepancy"), std::string::npos);
        }
        EXPECT_EQ(a.recordText("SharedID"), ids.at(c.answer));
        ASSERT_NE(c.writtenSlot, -1);
        // The claimed slot is recorded and holds the answer under the record's own appUID.
        EXPECT_EQ(a.recordText("SharedID_slot"), TallySharedID::slotName(c.writtenSlot));
        EXPECT_EQ(slotText(c.writtenSlot, "SharedID"), ids.at(c.answer));
        EXPECT_EQ(slotText(c.writtenSlot, "SharedID_appUID"), a.recordText("SharedID_appUID"));

        // The status stays with the cached answer.
        EXPECT_EQ(a.value(&error), ids.at(c.answer));
        EXPECT_EQ(error.code, c.code);
    }
}

TEST_F(SharedIdTest, OptingOutAnswersZerosUntilOptingInAgain) {
    App a = app("a");
    App b = app("b");
    const std::string id = a.value();
    const std::string appUID = a.recordText("SharedID_appUID");

    // Opting out answers zeros with code 1, stamps SharedID_optOutTS into the record and the own
    // slot, and keeps the real identifier stored.
    a.id->setOptOut(true);
    TallySharedID::Error error;
    EXPECT_EQ(a.value(&error), kZeros);
    EXPECT_EQ(error.code, 1);
    // rfind from position 0 returns 0 only when the description starts with this text; the stamp
    // after it varies.
    EXPECT_EQ(
        error.description().rfind("Application with unique id " + appUID + " is opted-out from SharedID as of ", 0), 0u)
        << error.description();
    EXPECT_TRUE(a.record().contains("SharedID_optOutTS"));
    EXPECT_TRUE(slot(0).contains("SharedID_optOutTS")) << "the own slot carries the opt-out";
    EXPECT_EQ(a.recordText("SharedID"), id) << "the real identifier is kept";

    // Still opted out from the cache and after a restart.
    EXPECT_EQ(a.value(&error), kZeros);
    EXPECT_EQ(error.code, 1);
    a.restart();
    EXPECT_EQ(a.value(&error), kZeros);
    EXPECT_EQ(error.code, 1);

    // Another application is not affected and still adopts the real identifier.
    EXPECT_EQ(b.value(&error), id);
    EXPECT_EQ(error.code, 0);

    // Opting back in answers the stored identifier again and removes the stamp from record and
    // slot.
    a.id->setOptOut(false);
    EXPECT_EQ(a.value(&error), id);
    EXPECT_EQ(error.code, 0);
    EXPECT_FALSE(a.record().contains("SharedID_optOutTS"));
    EXPECT_FALSE(slot(0).contains("SharedID_optOutTS"));
}

TEST_F(SharedIdTest, OptingOutBeforeAnyCallStillKeepsTheIdentifierStable) {
    App a = app("a");
    // Opting out before any call still stores a real identifier, which opting back in answers.
    a.id->setOptOut(true);
    EXPECT_EQ(a.value(), kZeros);
    const std::string kept = a.recordText("SharedID");
    EXPECT_TRUE(isIdentifier(kept));
    a.id->setOptOut(false);
    EXPECT_EQ(a.value(), kept);
}

TEST_F(SharedIdTest, AnOwnSlotWithoutTheOptOutDateEndsTheOptOut) {
    App a = app("a");
    const std::string id = a.value();
    a.id->setOptOut(true);
    ASSERT_EQ(a.value(), kZeros);
    // Our slot is rewritten without the opt-out date, still marked as ours.
    publish(0, id, a.recordText("SharedID_appUID"));
    a.restart();
    EXPECT_EQ(a.value(), id);
    // A slot that is not ours does not end it.
    App b = app("b");
    b.value();
    b.id->setOptOut(true);
    // Slot 0 now names another appUID, so b stays opted out after its restart.
    publish(0, id, "SOMEONE-ELSE");
    b.restart();
    EXPECT_EQ(b.value(), kZeros);
}

TEST_F(SharedIdTest, RepublishesInItsOwnSlotWhenTheSharedFolderWasEmptied) {
    const std::string other = TallySharedID::_generateFreshSharedID();
    // Slots 0 and 1 belong to another application, so a adopts its identifier and claims slot 2.
    publish(0, other);
    publish(1, other);
    App a = app("a");
    ASSERT_EQ(a.value(), other);
    ASSERT_EQ(a.recordText("SharedID_slot"), "org.SharedID.slot.2");

    fs::remove_all(slots);  // a new login session, say
    publish(0, other);      // another application came back first
    // With only slot 0 back, a republishes in its recorded slot 2 rather than taking free slot 1.
    a.restart();
    TallySharedID::Error error;
    EXPECT_EQ(a.value(&error), other);
    EXPECT_EQ(error.code, 0);
    EXPECT_EQ(slotText(2, "SharedID"), other);
    EXPECT_EQ(slotText(2, "SharedID_appUID"), a.recordText("SharedID_appUID"));
    EXPECT_FALSE(slotExists(1));
    EXPECT_EQ(a.recordText("SharedID_slot"), "org.SharedID.slot.2");
}

TEST_F(SharedIdTest, ClaimsASlotOnlyOnceItHoldsTheRecord) {
    // A slot that cannot be read nor written: a folder where its file should be.
    fs::create_directories(slotFile(0));
    App a = app("a");
    const std::string id = a.value();
    EXPECT_TRUE(isIdentifier(id));
    EXPECT_EQ(a.recordText("SharedID"), id);
    // The identifier is stored, but no slot is recorded since none could be written.
    EXPECT_FALSE(a.record().contains("SharedID_slot"));

    // Once the slot is usable the next run publishes there.
    fs::remove(slotFile(0));
    a.restart();
    EXPECT_EQ(a.value(), id);
    EXPECT_EQ(a.recordText("SharedID_slot"), "org.SharedID.slot.0");
    EXPECT_EQ(slotText(0, "SharedID"), id);
}

TEST_F(SharedIdTest, AForgedSlotNameInTheRecordIsIgnored) {
    const fs::path outside = home.root() / "escape.pasteboard";
    App a = app("a");
    // The planted slot name points outside the folder; it is not used, slot 0 is claimed instead
    // and nothing named escape appears under the home root.
    a.preferences->set("SharedID", Value(ValueMap{{"SharedID", Value(TallySharedID::_generateFreshSharedID())},
                                                  {"SharedID_slot", Value("../escape")}}));
    a.value();
    EXPECT_FALSE(fs::exists(outside));
    EXPECT_EQ(a.recordText("SharedID_slot"), "org.SharedID.slot.0");
    EXPECT_EQ(slotText(0, "SharedID"), a.recordText("SharedID"));
    for (const auto& entry : fs::directory_iterator(home.root()))
        EXPECT_EQ(entry.path().filename().string().find("escape"), std::string::npos) << entry.path();
}

TEST_F(SharedIdTest, WritesNoSlotWhenAllHundredAreTaken) {
    const std::string other = TallySharedID::_generateFreshSharedID();
    // Every slot is taken by another application with a distinct appUID.
    for (int n = 0; n < TallySharedID::kSlotCount; ++n) publish(n, other, "APP-" + std::to_string(n));
    std::map<int, fs::file_time_type> before;
    // Write times before, to show a writes to no slot.
    for (int n = 0; n < TallySharedID::kSlotCount; ++n) before[n] = fs::last_write_time(slotFile(n));

    App a = app("a");
    EXPECT_EQ(a.value(), other);
    EXPECT_EQ(a.recordText("SharedID"), other);
    // a adopts the shared identifier and stores it without a slot name, leaving every slot
    // untouched.
    EXPECT_FALSE(a.record().contains("SharedID_slot"));
    for (int n = 0; n < TallySharedID::kSlotCount; ++n) {
        EXPECT_EQ(fs::last_write_time(slotFile(n)), before[n]) << n;
        EXPECT_EQ(slotText(n, "SharedID_appUID"), "APP-" + std::to_string(n));
    }
    EXPECT_FALSE(slotExists(TallySharedID::kSlotCount));
}

TEST_F(SharedIdTest, ARecordThatIsNotADictionaryCountsAsNone) {
    App a = app("a");
    // A record that is not a dictionary counts as none: a new identifier is stored as a dictionary
    // and kept across a restart.
    a.preferences->set("SharedID", Value("not a dictionary"));
    const std::string id = a.value();
    EXPECT_TRUE(isIdentifier(id));
    EXPECT_EQ(a.recordText("SharedID"), id);
    a.restart();
    EXPECT_EQ(a.value(), id);
}

TEST_F(SharedIdTest, ConcurrentFirstCallsComputeOnce) {
    App a = app("a");
    std::vector<std::string> answers(8);
    std::vector<std::thread> threads;
    // Eight threads call value on one object at once; a is captured by reference and every thread
    // is joined before the checks.
    for (auto& answer : answers) threads.emplace_back([&a, &answer] { answer = a.value(); });
    for (auto& thread : threads) thread.join();
    // One answer for all, with only slot 0 written, shows the first call's work ran once.
    for (const auto& answer : answers) EXPECT_EQ(answer, answers.front());
    EXPECT_TRUE(slotExists(0));
    EXPECT_FALSE(slotExists(1));
}

}  // namespace
}  // namespace tolvane::analytics
