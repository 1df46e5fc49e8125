#include "model/RunningRecord.h"

#include <algorithm>
#include <set>

#include "model/Calendar.h"
#include "model/EventRecorder.h"
#include "model/EventStore.h"
#include "model/Slots.h"
#include "platform/Preferences.h"
#include "platform/Translation.h"

namespace tolvane::model::RunningRecord {

namespace {

namespace cal = calendar;

// A slot with the instant up to which it holds time: the next slot's start,
// and for the day's last slot (which ends at 23:59) midnight.
struct HeldSlot {
    SlotRow row;
    Moment holdsUntil{};
};

std::vector<HeldSlot> heldSlotsTouched(Moment from, Moment until, SpanEnd end) {
    std::vector<HeldSlot> touched;
    if (until < from || (end == SpanEnd::Before && until == from)) return touched;
    const Date last = cal::dateOf(until);
    for (Date date = cal::dateOf(from); std::chrono::sys_days(date) <= std::chrono::sys_days(last);
         date = cal::addDays(date, 1)) {
        const std::vector<SlotRow> rows = slots::freeSlots(date);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (!rows[i].hasTime()) continue;
            const Moment holds = i + 1 == rows.size() ? cal::clockInstant(cal::addDays(date, 1), 0) : rows[i].end;
            const bool begun = end == SpanEnd::Through ? rows[i].start <= until : rows[i].start < until;
            if (begun && holds > from) touched.push_back({rows[i], holds});
        }
    }
    return touched;
}

bool carriesTexts(const Event& event, const RunningEntry& entry) {
    return event.category == entry.category && event.name == entry.name && event.description == entry.description &&
           event.people == entry.people && event.place == entry.place;
}

Event textsOf(const RunningEntry& entry, Moment now) {
    return {.id = {},
            .start = {},
            .end = {},
            .category = entry.category,
            .name = entry.name,
            .description = entry.description,
            .people = entry.people,
            .place = entry.place,
            .lastModified = EventRecorder::lastModifyText(now)};
}

// One transaction's work: the counter that numbers new events, read inside it
// and raised in the preferences once it has committed.
class Work {
public:
    Work(EventStore& store, platform::Preferences& preferences, Moment now)
        : store_(store), preferences_(preferences), now_(now) {}

    // Runs `steps` as one transaction; answers whether it committed.
    template <typename Steps>
    bool run(Steps&& steps) {
        const bool committed = store_.performBatch([&] {
            counter_ = EventRecorder::recordCounter(preferences_);
            first_ = counter_;
            return steps();
        });
        // Raised only when events were added: a look that wrote none leaves the preferences alone.
        if (committed && counter_ != first_) EventRecorder::saveRecordCounter(preferences_, counter_);
        return committed;
    }

    // Fills the slots of the span not looked at yet; answers whether it wrote.
    bool fill(RunningEntry& entry, Moment until, SpanEnd end) {
        bool wrote = false;
        const Event texts = textsOf(entry, now_);
        for (const HeldSlot& slot : heldSlotsTouched(entry.start, until, end)) {
            if (slot.holdsUntil <= entry.lookedAtUntil) continue;
            entry.lookedAtUntil = slot.holdsUntil;
            wrote = true;
            std::vector<Event> shown;
            for (Event& e : store_.eventsStartingBetween(slot.row.start, slot.row.end))
                if (e.start == slot.row.start) shown.push_back(std::move(e));
            if (shown.empty()) {
                writeSlot(texts, {}, {slot.row});
                store_.addFilledSlot({.eventId = std::to_string(counter_), .start = slot.row.start, .before = std::nullopt});
            } else if (entry.overlap == Overlap::WriteOver) {
                for (const Event& e : shown) store_.addFilledSlot({.eventId = e.id, .start = e.start, .before = e});
                writeSlot(texts, shown, {});
            }
        }
        if (wrote) store_.putRunningEntry(entry);
        return wrote;
    }

    // Ends the entry at `stop`: fills up to there, takes back the slots past
    // it, and removes the entry with its list of filled slots.
    Stopped stopAt(RunningEntry entry, Moment stop) {
        fill(entry, stop, SpanEnd::Before);
        const std::vector<HeldSlot> touched = heldSlotsTouched(entry.start, stop, SpanEnd::Before);
        std::set<Moment> kept;
        for (const HeldSlot& slot : touched) kept.insert(slot.row.start);
        std::set<Moment> filled;
        for (const FilledSlot& slot : store_.filledSlots()) {
            if (kept.count(slot.start)) {
                filled.insert(slot.start);
                continue;
            }
            takeBack(entry, slot);
        }
        store_.removeRunningEntry();
        return {.entry = entry,
                .stop = stop,
                .filled = static_cast<int>(filled.size()),
                .keptApart = static_cast<int>(touched.size() - filled.size())};
    }

    // Brings the running entry up to date: fills up to now, or stops it when it
    // has run its longest. Answers the entry as it now stands, if any.
    std::optional<RunningEntry> catchUp(bool& changed) {
        std::optional<RunningEntry> entry = store_.runningEntry();
        if (!entry || entry->stoppedItselfAt) return entry;
        if (now_ >= entry->start + kLongest) {
            const Moment stop = entry->start + kLongest;
            RunningEntry told = stopAt(*entry, stop).entry;
            told.stoppedItselfAt = stop;
            store_.putRunningEntry(told);
            changed = true;
            return told;
        }
        if (fill(*entry, now_, SpanEnd::Through)) changed = true;
        return entry;
    }

    Status statusOf(std::optional<RunningEntry> entry, bool changed) {
        Status status;
        status.changed = changed;
        if (!entry) return status;
        if (entry->stoppedItselfAt) {
            status.stoppedItself = std::move(entry);
            return status;
        }
        status.filled = store_.filledSlots();
        status.running = std::move(entry);
        return status;
    }

private:
    // Every write to the events of the record goes through recording's own
    // writing half, as `record` writes, or through the removal of one event.
    void writeSlot(const Event& texts, const std::vector<Event>& stored, const std::vector<SlotRow>& free) {
        EventRecorder::Result ignored;
        EventRecorder::writeOverSlots(store_, counter_, texts, stored, free, ignored);
    }

    // A slot past the stop goes back to what it was, unless someone changed it since.
    void takeBack(const RunningEntry& entry, const FilledSlot& slot) {
        for (const Event& e : store_.eventsStartingBetween(slot.start, slot.start + std::chrono::seconds(1))) {
            if (e.id != slot.eventId || !carriesTexts(e, entry)) continue;
            if (slot.before)
                writeSlot(*slot.before, {e}, {});
            else
                store_.removeEvent(e.id);
        }
        store_.removeFilledSlot(slot.eventId);
    }

    EventStore& store_;
    platform::Preferences& preferences_;
    Moment now_;
    long long counter_ = 0;
    long long first_ = 0;
};

// Whether a look at the entry would write anything: a slot has begun that was
// not looked at, or it has run its longest.
bool due(const RunningEntry& entry, Moment now) {
    if (entry.stoppedItselfAt) return false;
    if (now >= entry.start + kLongest) return true;
    const std::vector<HeldSlot> touched = heldSlotsTouched(entry.start, now, SpanEnd::Through);
    return std::any_of(touched.begin(), touched.end(),
                       [&entry](const HeldSlot& slot) { return slot.holdsUntil > entry.lookedAtUntil; });
}

Outcome checkDraft(const Draft& draft) {
    switch (EventRecorder::checkTexts(draft.name, draft.category)) {
    case EventRecorder::Outcome::MissingName: return Outcome::MissingName;
    case EventRecorder::Outcome::MissingCategory: return Outcome::MissingCategory;
    case EventRecorder::Outcome::UnknownCategory: return Outcome::UnknownCategory;
    default: return Outcome::Done;
    }
}

Status look(EventStore& store, platform::Preferences& preferences, Moment now, bool forgetTold) {
    // Most looks find nothing to write: they read without taking the store's write lock.
    std::optional<RunningEntry> entry = store.runningEntry();
    Work work(store, preferences, now);
    if (!entry || (!due(*entry, now) && !(forgetTold && entry->stoppedItselfAt))) return work.statusOf(entry, false);
    Status status;
    work.run([&] {
        bool changed = false;
        std::optional<RunningEntry> current = work.catchUp(changed);
        status = work.statusOf(current, changed);
        if (forgetTold && current && current->stoppedItselfAt) {
            store.removeRunningEntry();
            status.changed = true;
        }
        return true;
    });
    return status;
}

}  // namespace

std::string message(Outcome outcome, std::string_view detail) {
    switch (outcome) {
    case Outcome::Done: return {};
    case Outcome::NothingRunning: return platform::translate("tolvane::model::RunningRecord", "没有正在进行的事项");
    case Outcome::MissingName: return EventRecorder::message(EventRecorder::Outcome::MissingName);
    case Outcome::MissingCategory: return EventRecorder::message(EventRecorder::Outcome::MissingCategory);
    case Outcome::UnknownCategory: return EventRecorder::message(EventRecorder::Outcome::UnknownCategory, detail);
    case Outcome::StopBeforeStart:
        return platform::withArguments(
            platform::translate("tolvane::model::RunningRecord", "这个时间早于正在进行的事项的开始时间 (%1)"), {detail});
    case Outcome::StartAfterNow: return platform::translate("tolvane::model::RunningRecord", "这个时间还没有到");
    }
    return {};
}

bool Status::fills(std::string_view eventId) const {
    return running && !eventId.empty() && std::any_of(filled.begin(), filled.end(), [eventId](const FilledSlot& slot) {
               return slot.eventId == eventId;
           });
}

std::string stoppedItselfText(const RunningEntry& entry) {
    const Moment stop = entry.stoppedItselfAt.value_or(entry.start + kLongest);
    return platform::withArguments(
        platform::translate("tolvane::model::RunningRecord", "「%1」开始后 24 小时没有停止, 已于 %2 自行停止"),
        {entry.name, cal::formatMoment(stop, "yyyy-MM-dd H:mm")});
}

std::vector<SlotRow> slotsTouched(Moment from, Moment until, SpanEnd end) {
    std::vector<SlotRow> rows;
    for (HeldSlot& slot : heldSlotsTouched(from, until, end)) rows.push_back(std::move(slot.row));
    return rows;
}

Status bringUpToDate(EventStore& store, platform::Preferences& preferences, Moment now) {
    return look(store, preferences, now, false);
}

Status show(EventStore& store, platform::Preferences& preferences, Moment now) {
    return look(store, preferences, now, true);
}

StartResult start(EventStore& store, platform::Preferences& preferences, const Draft& draft, Moment at, Moment now) {
    StartResult result;
    result.outcome = checkDraft(draft);
    if (!result.done()) return result;
    if (at > now) {
        result.outcome = Outcome::StartAfterNow;
        return result;
    }
    Work work(store, preferences, now);
    work.run([&] {
        bool changed = false;
        const std::optional<RunningEntry> before = work.catchUp(changed);
        if (before && before->stoppedItselfAt) {
            result.stoppedItself = before;
        } else if (before) {
            // The new one begins where the one running ends, never before it began.
            if (at < before->start) {
                result.outcome = Outcome::StopBeforeStart;
                return false;
            }
            result.stoppedFirst = work.stopAt(*before, at);
        }
        store.removeRunningEntry();
        RunningEntry entry{.start = at,
                           .category = draft.category,
                           .name = draft.name,
                           .description = draft.description,
                           .people = draft.people,
                           .place = draft.place,
                           .overlap = draft.overlap,
                           .lookedAtUntil = at,
                           .stoppedItselfAt = std::nullopt};
        store.putRunningEntry(entry);
        // Started long enough ago to have run its longest already, it stops at once.
        result.status = work.statusOf(work.catchUp(changed), true);
        return true;
    });
    return result;
}

StopResult stop(EventStore& store, platform::Preferences& preferences, Moment at, Moment now) {
    StopResult result;
    if (at > now) {
        result.outcome = Outcome::StartAfterNow;
        return result;
    }
    Work work(store, preferences, now);
    work.run([&] {
        bool changed = false;
        const std::optional<RunningEntry> entry = work.catchUp(changed);
        if (!entry || entry->stoppedItselfAt) {
            // Nothing left to stop; one that stopped itself is told now, once.
            result.outcome = Outcome::NothingRunning;
            result.stoppedItself = entry;
            if (entry) store.removeRunningEntry();
            return true;
        }
        if (at < entry->start) {
            result.outcome = Outcome::StopBeforeStart;
            return false;
        }
        result.stopped = work.stopAt(*entry, at);
        return true;
    });
    return result;
}

StopResult cancel(EventStore& store, platform::Preferences& preferences, Moment now) {
    StopResult result;
    Work work(store, preferences, now);
    work.run([&] {
        // Up to now, as any look would have filled it; from now on nothing more.
        bool changed = false;
        const std::optional<RunningEntry> entry = work.catchUp(changed);
        if (!entry || entry->stoppedItselfAt) {
            result.outcome = Outcome::NothingRunning;
            result.stoppedItself = entry;
        } else {
            std::set<Moment> filled;
            for (const FilledSlot& slot : store.filledSlots()) filled.insert(slot.start);
            result.stopped = Stopped{.entry = *entry, .stop = now, .filled = static_cast<int>(filled.size()), .keptApart = 0};
        }
        if (entry) store.removeRunningEntry();
        return true;
    });
    return result;
}

}  // namespace tolvane::model::RunningRecord
