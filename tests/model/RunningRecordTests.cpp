/*
 * Tests RunningRecord, which records an event while it runs. start stores a running entry and
 * fills the half-hour slots that have already begun. bringUpToDate and show fill more slots as
 * time passes, and stop or cancel end the run. Each call is given both the instant it acts for and
 * the instant now, so a start or stop can be set in the past. Filled slots hold ordinary records
 * that take ids from countPage. Other events' slots are kept unless the draft asks to write over
 * them, and a stop set earlier takes back what was filled after it.
 */
#include <functional>

#include "model/EventRecorder.h"
#include "model/RunningRecord.h"
#include "model/Slots.h"
#include "model/StoreFixture.h"
#include "model/Support.h"
#include "model/TimeRecord.h"
#include "platform/Preferences.h"

namespace tolvane::model {
namespace {

using RunningRecord::Outcome;
using testsupport::local;

// The clock is the test's: every call is told the instant it runs at.
class Running : public testsupport::StoreTest {
protected:
    platform::Preferences& preferences() { return platform::Preferences::standard(); }

    // Overlap::KeepRecorded is the default, so slots already holding another event are left as
    // they are.
    RunningRecord::Draft draft(const std::string& name = "读书", const std::string& category = "高效工作",
                               Overlap overlap = Overlap::KeepRecorded) {
        return {.name = name,
                .category = Category::fromStored(category),
                .description = "第三章",
                .people = "小王",
                .place = "图书馆",
                .overlap = overlap};
    }
    // at is the instant the start is for, and now is the moment the call runs at.
    RunningRecord::StartResult start(const std::string& at, const std::string& now,
                                     const RunningRecord::Draft& d) {
        return RunningRecord::start(store, preferences(), d, local(at), local(now));
    }
    RunningRecord::StartResult start(const std::string& at, const std::string& now) { return start(at, now, draft()); }
    RunningRecord::StopResult stop(const std::string& at, const std::string& now) {
        return RunningRecord::stop(store, preferences(), local(at), local(now));
    }
    // Fills every slot that has begun by now and reports what is running and what it filled.
    RunningRecord::Status look(const std::string& now) {
        return RunningRecord::bringUpToDate(store, preferences(), local(now));
    }

    // The names the day list shows, one per slot ("" for a free slot).
    std::vector<std::string> names(const std::string& day) {
        std::vector<std::string> shown;
        for (const SlotRow& row : TimeRecord::loadDay(store, local(day + " 12:00")))
            shown.push_back(row.event ? row.event->name : "");
        return shown;
    }
    // The slots of a day holding `name`, by their start ("9:00").
    std::vector<std::string> slotsOf(const std::string& day, const std::string& name) {
        std::vector<std::string> found;
        const auto shown = names(day);
        for (int slot = 0; slot < slots::kSlotCount; ++slot)
            if (shown[static_cast<std::size_t>(slot)] == name) found.push_back(SlotEdge(slot).text());
        return found;
    }
    // Records a plain event at a fixed moment with its other texts empty, to sit in slots a run
    // may reach.
    void record(const std::string& day, int from, int to, const std::string& name, const std::string& category) {
        EventRecorder::EventDraft d{.day = calendar::dateOf(local(day + " 12:00")),
                                    .from = SlotEdge(from),
                                    .to = SlotEdge(to),
                                    .name = name,
                                    .category = Category::fromStored(category),
                                    .description = "",
                                    .people = "",
                                    .place = ""};
        ASSERT_TRUE(EventRecorder::recordEvent(store, preferences(), d, local("2026-05-01 08:00")).saved());
    }
};

// Every slot the record touches, even for a minute, counts whole; a stop
// exactly on a slot's start leaves that slot out; before 7:00 there is none.
TEST_F(Running, ARecordFillsEverySlotItTouches) {
    struct Case {
        const char *start, *stop;
        std::vector<std::string> slots;
    };
    // 09:29 to 09:31 crosses one edge and so takes two slots. A run of no length takes none, and
    // 23:10 to 23:59 reaches the day's last slot.
    const Case cases[] = {
        {"09:10", "11:40", {"9:00", "9:30", "10:00", "10:30", "11:00", "11:30"}},
        {"09:00", "11:30", {"9:00", "9:30", "10:00", "10:30", "11:00"}},
        {"09:29", "09:31", {"9:00", "9:30"}},
        {"09:10", "09:12", {"9:00"}},
        {"09:10", "09:10", {}},
        {"06:00", "07:20", {"7:00"}},
        {"05:00", "07:00", {}},
        {"23:10", "23:59", {"23:00", "23:30"}},
    };
    // One day each, from 2026-05-04 on.
    int offset = 0;
    for (const Case& c : cases) {
        // Each case gets its own day so that it does not see the records of earlier cases.
        const std::string day = calendar::formatMoment(calendar::addDays(local("2026-05-04 12:00"), offset++), "yyyy-MM-dd");
        // Each start and stop is given as happening at its own instant, so nothing is filled after
        // the fact.
        ASSERT_TRUE(start(day + " " + c.start, day + " " + c.start).done());
        const auto stopped = stop(day + " " + c.stop, day + " " + c.stop);
        ASSERT_TRUE(stopped.done()) << c.start;
        EXPECT_EQ(slotsOf(day, "读书"), c.slots) << c.start << " - " << c.stop;
        EXPECT_EQ(stopped.stopped->filled, static_cast<int>(c.slots.size()));
        EXPECT_FALSE(store.runningEntry().has_value());
    }
    // After each stop no running entry remains, and the store's list of filled slots ends up
    // empty.
    EXPECT_TRUE(store.filledSlots().empty());
}

TEST_F(Running, SlotsFillAsTheyBeginAndCarryTheTexts) {
    const auto started = start("2026-05-04 09:10", "2026-05-04 09:10");
    ASSERT_TRUE(started.done());
    EXPECT_EQ(slotsOf("2026-05-04", "读书"), std::vector<std::string>{"9:00"});
    // At 9:29 the 9:30 slot has not begun, so nothing changes.
    EXPECT_FALSE(look("2026-05-04 09:29").changed);
    EXPECT_EQ(slotsOf("2026-05-04", "读书"), std::vector<std::string>{"9:00"});
    const auto later = look("2026-05-04 09:30");
    EXPECT_TRUE(later.changed);
    EXPECT_EQ(slotsOf("2026-05-04", "读书"), (std::vector<std::string>{"9:00", "9:30"}));
    ASSERT_TRUE(later.running);
    EXPECT_EQ(later.running->start, local("2026-05-04 09:10"));
    ASSERT_EQ(later.filled.size(), 2u);
    // fills tells whether an event id is one this run filled; an empty id is not.
    EXPECT_TRUE(later.fills(later.filled[1].eventId));
    EXPECT_EQ(later.filled[1].start, local("2026-05-04 09:30"));
    EXPECT_FALSE(later.fills(""));

    const SlotRow row = TimeRecord::loadDay(store, local("2026-05-04 12:00"))[5];
    ASSERT_TRUE(row.event);
    EXPECT_EQ(row.event->category, Category(Category::Kind::Productive));
    EXPECT_EQ(row.event->description, "第三章");
    EXPECT_EQ(row.event->people, "小王");
    EXPECT_EQ(row.event->place, "图书馆");
    EXPECT_EQ(row.event->start, local("2026-05-04 09:30"));
    EXPECT_EQ(row.event->end, local("2026-05-04 10:00"));
    // Each filled record's lastModified is the moment its slot was filled, here 9:30.
    EXPECT_EQ(row.event->lastModified, EventRecorder::lastModifyText(local("2026-05-04 09:30")));

    // Nothing more until the next slot begins; a long pause fills all that passed at once.
    look("2026-05-04 11:05");
    // The look at 11:05 fills three more slots at once, 10:00 to 11:00.
    EXPECT_EQ(slotsOf("2026-05-04", "读书"), (std::vector<std::string>{"9:00", "9:30", "10:00", "10:30", "11:00"}));
}

TEST_F(Running, PastMidnightItGoesOnAtSevenTheNextDay) {
    ASSERT_TRUE(start("2026-05-04 22:10", "2026-05-04 22:10").done());
    // There are no slots at 2:00, so the night adds nothing to either day beyond 23:30.
    look("2026-05-05 02:00");
    EXPECT_EQ(slotsOf("2026-05-04", "读书"), (std::vector<std::string>{"22:00", "22:30", "23:00", "23:30"}));
    EXPECT_TRUE(slotsOf("2026-05-05", "读书").empty());
    look("2026-05-05 07:00");
    EXPECT_EQ(slotsOf("2026-05-05", "读书"), std::vector<std::string>{"7:00"});
    // The stop is set for 8:40 although now is 9:00, so 8:30 is the last slot touched: four slots
    // on each day, eight in all.
    const auto stopped = stop("2026-05-05 08:40", "2026-05-05 09:00");
    ASSERT_TRUE(stopped.done());
    EXPECT_EQ(stopped.stopped->filled, 8);
    EXPECT_EQ(slotsOf("2026-05-05", "读书"), (std::vector<std::string>{"7:00", "7:30", "8:00", "8:30"}));
    EXPECT_EQ(slotsOf("2026-05-04", "读书").size(), 4u);
}

TEST_F(Running, SlotsHoldingAnotherEventAreLeftAloneUnlessItWritesOverThem) {
    record("2026-05-04", 6, 7, "开会", "强迫工作");  // 10:00 - 10:30
    const Event meeting = TimeRecord::loadDay(store, local("2026-05-04 12:00"))[6].event.value();

    ASSERT_TRUE(start("2026-05-04 09:10", "2026-05-04 09:10").done());
    const auto kept = stop("2026-05-04 11:40", "2026-05-04 11:40");
    ASSERT_TRUE(kept.done());
    // The run touches six slots, 9:00 to 11:30. The 10:00 slot holds the meeting, so five are
    // filled, one is counted in keptApart, and the meeting stays unchanged.
    EXPECT_EQ(kept.stopped->filled, 5);
    EXPECT_EQ(kept.stopped->keptApart, 1);
    EXPECT_EQ(TimeRecord::loadDay(store, local("2026-05-04 12:00"))[6].event, meeting);

    // A WriteOver run of no length, started and stopped at 12:00, fills nothing.
    ASSERT_TRUE(start("2026-05-04 12:00", "2026-05-04 12:00", draft("写作", "高效工作", Overlap::WriteOver)).done());
    ASSERT_TRUE(stop("2026-05-04 12:00", "2026-05-04 12:00").done());
    // Written over: the slot keeps its event's identifier and times, with the new texts.
    record("2026-05-04", 12, 13, "午饭", "休息放松");  // 13:00 - 13:30
    const Event lunch = TimeRecord::loadDay(store, local("2026-05-04 12:00"))[12].event.value();
    // Started at 12:40 with now at 14:10, the run fills 12:30 to 14:00 at once and writes over
    // lunch in slot 12.
    ASSERT_TRUE(start("2026-05-04 12:40", "2026-05-04 14:10", draft("写作", "高效工作", Overlap::WriteOver)).done());
    const Event written = TimeRecord::loadDay(store, local("2026-05-04 12:00"))[12].event.value();
    EXPECT_EQ(written.id, lunch.id);
    EXPECT_EQ(written.start, lunch.start);
    EXPECT_EQ(written.name, "写作");
    EXPECT_EQ(written.category, Category(Category::Kind::Productive));

    // A stop given for an earlier time gives the slot back what it held.
    const auto stopped = stop("2026-05-04 12:50", "2026-05-04 14:10");
    ASSERT_TRUE(stopped.done());
    // Stopped at 12:50, the run keeps only 12:30. The slots after it are taken back, and lunch
    // gets its own record back.
    EXPECT_EQ(stopped.stopped->filled, 1);
    EXPECT_EQ(TimeRecord::loadDay(store, local("2026-05-04 12:00"))[12].event, lunch);
    EXPECT_EQ(slotsOf("2026-05-04", "写作"), std::vector<std::string>{"12:30"});
}

TEST_F(Running, AStopForAnEarlierTimeTakesBackOnlyWhatItFilled) {
    ASSERT_TRUE(preferences().set("countPage", 40));
    // Started at 9:10 only at noon: the slots up to now are filled at once.
    ASSERT_TRUE(start("2026-05-04 09:10", "2026-05-04 12:10").done());
    // 9:00 to 12:00 is seven slots, so the run takes ids 41 to 47 and the counter moves from 40 to
    // 47.
    EXPECT_EQ(slotsOf("2026-05-04", "读书").size(), 7u);
    EXPECT_EQ(preferences().integer("countPage"), 47);
    // Someone records over one of them meanwhile: that one is theirs now.
    record("2026-05-04", 9, 10, "散步", "休息放松");  // 11:30 - 12:00
    // The stop at 9:50 keeps 9:00 and 9:30. The slots from 10:00 on are taken back, except 11:30,
    // which 散步 now holds.
    const auto stopped = stop("2026-05-04 09:50", "2026-05-04 12:15");
    ASSERT_TRUE(stopped.done());
    EXPECT_EQ(slotsOf("2026-05-04", "读书"), (std::vector<std::string>{"9:00", "9:30"}));
    EXPECT_EQ(slotsOf("2026-05-04", "散步"), std::vector<std::string>{"11:30"});
    // Identifiers of the records taken back are not given again.
    ASSERT_TRUE(start("2026-05-04 12:20", "2026-05-04 12:20", draft("吃饭", "休息放松")).done());
    // The 12:00 slot gets 48: the ids taken back are not given again, because the counter stays
    // ahead of them.
    EXPECT_EQ(TimeRecord::loadDay(store, local("2026-05-04 12:00"))[10].event->id, "48");
}

TEST_F(Running, AStartWhileOneRunsStopsItThere) {
    ASSERT_TRUE(start("2026-05-04 09:10", "2026-05-04 09:10").done());
    // The second start is set for 10:40 while now is 10:45. It ends the first run at 10:40 and
    // reports that in stoppedFirst.
    const auto second = start("2026-05-04 10:40", "2026-05-04 10:45", draft("跑步", "休息放松"));
    ASSERT_TRUE(second.done());
    ASSERT_TRUE(second.stoppedFirst);
    EXPECT_EQ(second.stoppedFirst->entry.name, "读书");
    EXPECT_EQ(second.stoppedFirst->stop, local("2026-05-04 10:40"));
    ASSERT_TRUE(second.status.running);
    EXPECT_EQ(second.status.running->name, "跑步");
    // The slot both touch stays with the first, which held it.
    EXPECT_EQ(slotsOf("2026-05-04", "读书"), (std::vector<std::string>{"9:00", "9:30", "10:00", "10:30"}));
    // 跑步 gets no slot until one begins after its start: at 11:00 it takes the 11:00 slot.
    EXPECT_TRUE(slotsOf("2026-05-04", "跑步").empty());
    look("2026-05-04 11:00");
    EXPECT_EQ(slotsOf("2026-05-04", "跑步"), std::vector<std::string>{"11:00"});
}

TEST_F(Running, RefusalsWriteNothing) {
    ASSERT_TRUE(start("2026-05-04 09:10", "2026-05-04 09:10").done());
    const auto before = store.allEvents();
    const auto entry = store.runningEntry();
    struct Case {
        Outcome outcome;
        std::function<Outcome()> act;
    };
    // A start set before the running record's 9:10 start is refused as StopBeforeStart, because
    // that start would also stop the running record there. A stop later than now reports
    // StartAfterNow.
    const Case cases[] = {
        {Outcome::MissingName, [&] { return start("2026-05-04 10:00", "2026-05-04 10:00", draft(" \u3000")).outcome; }},
        {Outcome::MissingCategory, [&] { return start("2026-05-04 10:00", "2026-05-04 10:00", draft("x", "")).outcome; }},
        {Outcome::UnknownCategory, [&] { return start("2026-05-04 10:00", "2026-05-04 10:00", draft("x", "休息")).outcome; }},
        {Outcome::StartAfterNow, [&] { return start("2026-05-04 10:01", "2026-05-04 10:00").outcome; }},
        {Outcome::StopBeforeStart, [&] { return start("2026-05-04 09:00", "2026-05-04 10:00").outcome; }},
        {Outcome::StopBeforeStart, [&] { return stop("2026-05-04 09:09", "2026-05-04 10:00").outcome; }},
        {Outcome::StartAfterNow, [&] { return stop("2026-05-04 10:01", "2026-05-04 10:00").outcome; }},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.act(), c.outcome);
        // After every refusal the records and the running entry are exactly as before.
        EXPECT_EQ(store.allEvents(), before);
        EXPECT_EQ(store.runningEntry(), entry);
    }
    // The message puts the time it is given in parentheses.
    EXPECT_EQ(RunningRecord::message(Outcome::StopBeforeStart, "9:10"), "这个时间早于正在进行的事项的开始时间 (9:10)");
    EXPECT_NE(RunningRecord::message(Outcome::UnknownCategory, "休息").find("休息放松"), std::string::npos);
}

TEST_F(Running, NothingToStopOrCancel) {
    EXPECT_EQ(stop("2026-05-04 10:00", "2026-05-04 10:00").outcome, Outcome::NothingRunning);
    EXPECT_EQ(RunningRecord::cancel(store, preferences(), local("2026-05-04 10:00")).outcome, Outcome::NothingRunning);
    // With nothing running, show reports neither a running record nor a stop it made by itself.
    const auto status = RunningRecord::show(store, preferences(), local("2026-05-04 10:00"));
    EXPECT_FALSE(status.running);
    EXPECT_FALSE(status.stoppedItself);
    EXPECT_TRUE(store.allEvents().empty());
}

TEST_F(Running, ACancelledRecordKeepsWhatItFilledAndFillsNoMore) {
    // Started at 9:10 with now at 9:40, the run fills 9:00 and 9:30.
    ASSERT_TRUE(start("2026-05-04 09:10", "2026-05-04 09:40").done());
    // Cancelling at 11:00 first fills up to that moment, 9:00 to 11:00, five slots in all, and
    // then ends the run.
    const auto cancelled = RunningRecord::cancel(store, preferences(), local("2026-05-04 11:00"));
    ASSERT_TRUE(cancelled.done());
    EXPECT_EQ(cancelled.stopped->filled, 5);
    EXPECT_FALSE(store.runningEntry());
    EXPECT_TRUE(store.filledSlots().empty());
    // A later look adds nothing, so the run is really over.
    look("2026-05-04 12:00");
    EXPECT_EQ(slotsOf("2026-05-04", "读书"), (std::vector<std::string>{"9:00", "9:30", "10:00", "10:30", "11:00"}));
}

TEST_F(Running, AfterADayWithoutAStopItStopsItselfAndSaysSoOnce) {
    ASSERT_TRUE(start("2026-05-04 09:10", "2026-05-04 09:10").done());
    // A look that shows no one (a day listing) fills and stops, and keeps the news.
    const auto quiet = look("2026-05-05 12:00");
    EXPECT_FALSE(quiet.running);
    ASSERT_TRUE(quiet.stoppedItself);
    EXPECT_EQ(slotsOf("2026-05-04", "读书").size(), 30u);  // 9:00 … 23:30
    // The run stops itself 24 hours after its 9:10 start, at 9:10 the next day, so 9:00 is the
    // last slot filled on 5 May.
    EXPECT_EQ(slotsOf("2026-05-05", "读书"), (std::vector<std::string>{"7:00", "7:30", "8:00", "8:30", "9:00"}));

    const auto shown = RunningRecord::show(store, preferences(), local("2026-05-05 12:30"));
    ASSERT_TRUE(shown.stoppedItself);
    EXPECT_EQ(shown.stoppedItself->stoppedItselfAt, local("2026-05-05 09:10"));
    // The text gives the name, the 24 hours and the moment of the stop.
    EXPECT_EQ(RunningRecord::stoppedItselfText(*shown.stoppedItself), "「读书」开始后 24 小时没有停止, 已于 2026-05-05 9:10 自行停止");
    // The self-stop is reported by the first show only, and the second finds no news and nothing
    // running.
    const auto again = RunningRecord::show(store, preferences(), local("2026-05-05 12:40"));
    EXPECT_FALSE(again.stoppedItself);
    EXPECT_FALSE(again.running);
    EXPECT_EQ(slotsOf("2026-05-05", "读书").size(), 5u);
}

TEST_F(Running, ADayWhoseClocksSkipFillsOnlySlotsWithTime) {
    // Pacific/Easter jumps from 22:00 to 23:00 on 2026-09-05.
    testsupport::ZoneScope easter("Pacific/Easter");
    // Starting at 21:40 puts the run in the 21:30 slot.
    ASSERT_TRUE(start("2026-09-05 21:40", "2026-09-05 21:40").done());
    const auto stopped = stop("2026-09-05 23:40", "2026-09-05 23:45");
    ASSERT_TRUE(stopped.done());
    // 22:00 and 22:30 have no time that day and are passed over, so 21:30, 23:00 and 23:30 make
    // three slots.
    EXPECT_EQ(slotsOf("2026-09-05", "读书"), (std::vector<std::string>{"21:30", "23:00", "23:30"}));
    EXPECT_EQ(stopped.stopped->filled, 3);
}

}  // namespace
}  // namespace tolvane::model
