#include "model/EventRecorder.h"

#include <algorithm>
#include <ctime>
#include <unordered_set>

#include "model/CategoryNames.h"
#include "model/EventRemoval.h"
#include "model/EventStore.h"
#include "model/Slots.h"
#include "model/TextRules.h"
#include "platform/Preferences.h"
#include "platform/Translation.h"

namespace tolvane::model::EventRecorder {

namespace {

constexpr const char* kCounterKey = "countPage";

}  // namespace

Outcome checkDraft(const EventDraft& draft) {
    if (!draft.from) return Outcome::MissingStart;
    if (!draft.to) return Outcome::MissingEnd;
    if (const Outcome texts = checkTexts(draft.name, draft.category); texts != Outcome::Saved) return texts;
    // An empty or reversed range would save nothing and look like a success.
    if (*draft.from >= *draft.to) return Outcome::StartNotBeforeEnd;
    if (slots::slotsBetween(draft.day, *draft.from, *draft.to).empty()) return Outcome::SkippedByClocks;
    return Outcome::Saved;
}

Outcome checkTexts(std::string_view name, const Category& category) {
    // A name of blanks alone would show as a slot with neither a name nor ⊕.
    if (textRules::isBlank(name)) return Outcome::MissingName;
    if (category.isNone()) return Outcome::MissingCategory;
    if (!category.isKnown()) return Outcome::UnknownCategory;
    return Outcome::Saved;
}

std::string message(Outcome outcome, std::string_view category) {
    switch (outcome) {
    case Outcome::Saved: return {};
    case Outcome::MissingStart: return platform::translate("tolvane::model::EventRecorder", "请输入开始时间!");
    case Outcome::MissingEnd: return platform::translate("tolvane::model::EventRecorder", "请输入结束时间!");
    case Outcome::MissingName: return platform::translate("tolvane::model::EventRecorder", "请输入事项名称!");
    case Outcome::MissingCategory: return platform::translate("tolvane::model::EventRecorder", "请选择类别!");
    case Outcome::UnknownCategory: {
        std::string choices;
        for (const Category::Kind kind : Category::kMenuOrder)
            choices += (choices.empty() ? "" : platform::translate("tolvane::model::EventRecorder", "、")) +
                       categoryNames::shown(kind);
        return platform::withArguments(
            platform::translate("tolvane::model::EventRecorder", "没有「%1」这个类别,请选择:%2"), {category, choices});
    }
    case Outcome::StartNotBeforeEnd:
        return platform::translate("tolvane::model::EventRecorder", "开始时间要早于结束时间");
    case Outcome::SkippedByClocks:
        return platform::translate("tolvane::model::EventRecorder", "这一天的时钟跳过了这段时间");
    }
    return {};
}

std::string lastModifyText(Moment now) {
    const std::time_t t = now.time_since_epoch().count();
    std::tm parts{};
    ::gmtime_r(&t, &parts);
    char text[40];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S +0000", &parts);
    return text;
}

long long recordCounter(platform::Preferences& preferences) { return preferences.integer(kCounterKey); }

void saveRecordCounter(platform::Preferences& preferences, long long counter) {
    preferences.raiseInteger(kCounterKey, counter);
}

void writeOverSlots(EventStore& store, long long& counter, const Event& texts, const std::vector<Event>& stored,
                    const std::vector<SlotRow>& freeSlots, Result& result) {
    Event event = texts;
    // Slots already recorded keep their event's identifier and times and take the new texts.
    for (const Event& existing : stored) {
        event.id = existing.id;
        event.start = existing.start;
        event.end = existing.end;
        store.updateEvent(event);
        ++result.updated;
    }
    // Every free slot gets an event of its own.
    for (const SlotRow& slot : freeSlots) {
        event.start = slot.start;
        event.end = slot.end;
        counter = store.allocateEventId(counter);
        event.id = std::to_string(counter);
        store.insertEvent(event);
        ++result.inserted;
    }
}

Result recordEvent(EventStore& store, platform::Preferences& preferences, const EventDraft& draft, Moment now) {
    Result result;
    result.outcome = checkDraft(draft);
    if (!result.saved()) return result;

    // Identifier and times are each slot's own, set below.
    const Event texts{.id = {},
                      .start = {},
                      .end = {},
                      .category = draft.category,
                      .name = draft.name,
                      .description = draft.description,
                      .people = draft.people,
                      .place = draft.place,
                      .lastModified = lastModifyText(now)};
    const std::vector<SlotRow> covered = slots::slotsBetween(draft.day, *draft.from, *draft.to);
    long long counter = 0;
    store.performBatch([&] {
        // Counted on from inside the transaction: no other writer can take
        // the same identifiers before this one commits.
        counter = recordCounter(preferences);
        // Every event stored in the range takes the new texts; a slot that
        // shows none gets a new event.
        std::vector<Event> stored = store.eventsStartingBetween(covered.front().start, covered.back().end);
        std::unordered_set<Moment::rep> occupied;
        for (const Event& e : stored) occupied.insert(e.start.time_since_epoch().count());
        std::vector<SlotRow> free;
        for (const SlotRow& slot : covered)
            if (!occupied.count(slot.start.time_since_epoch().count())) free.push_back(slot);
        writeOverSlots(store, counter, texts, stored, free, result);
        if (const std::optional<SlotRange>& former = draft.formerSlots) {
            // What lies before and after the new range; nothing when it covers the former slots.
            result.removed +=
                EventRemoval::removeSlots(store, draft.day, former->from, std::min(former->to, *draft.from));
            result.removed +=
                EventRemoval::removeSlots(store, draft.day, std::max(former->from, *draft.to), former->to);
        }
        return true;
    });
    saveRecordCounter(preferences, counter);
    return result;
}

}  // namespace tolvane::model::EventRecorder
