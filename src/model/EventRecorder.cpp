#include "model/EventRecorder.h"

#include <algorithm>
#include <ctime>
#include <iterator>
#include <sqlite3.h>
#include <unordered_set>

#include "model/Calendar.h"
#include "model/CategoryNames.h"
#include "model/EventStore.h"
#include "model/Slots.h"
#include "platform/Preferences.h"
#include "platform/Translation.h"

namespace tolvane::model::EventRecorder {

namespace {

constexpr const char* kCounterKey = "countPage";

}  // namespace

bool isBlank(std::string_view text) {
    // White space a keyboard types: ASCII blanks, the no-break space, the
    // typographic spaces and the ideographic space of Chinese input.
    static constexpr std::string_view kBlanks[] = {
        " ",      "\t",     "\n",     "\r",     "\v",     "\f",     "\u00A0", "\u3000", "\u2000", "\u2001", "\u2002",
        "\u2003", "\u2004", "\u2005", "\u2006", "\u2007", "\u2008", "\u2009", "\u200A", "\u200B", "\u202F", "\u205F"};
    while (!text.empty()) {
        const auto blank = std::find_if(std::begin(kBlanks), std::end(kBlanks),
                                        [&](std::string_view b) { return text.substr(0, b.size()) == b; });
        if (blank == std::end(kBlanks)) return false;
        text.remove_prefix(blank->size());
    }
    return true;
}

Outcome checkDraft(const EventDraft& draft) {
    if (draft.from.empty()) return Outcome::MissingStart;
    if (draft.to.empty()) return Outcome::MissingEnd;
    // A name of blanks alone would show as a slot with neither a name nor ⊕.
    if (isBlank(draft.name)) return Outcome::MissingName;
    if (draft.category.empty()) return Outcome::MissingCategory;
    if (!slots::isCategory(draft.category)) return Outcome::UnknownCategory;
    // An empty or reversed range would save nothing and look like a success.
    if (calendar::timestampValue(draft.from) >= calendar::timestampValue(draft.to)) return Outcome::StartNotBeforeEnd;
    return Outcome::Saved;
}

std::string message(Outcome outcome, std::string_view category, std::string_view reason) {
    const std::string because = reason.empty() ? std::string() : " (" + std::string(reason) + ")";
    switch (outcome) {
    case Outcome::Saved: return {};
    case Outcome::MissingStart: return platform::translate("tolvane::model::EventRecorder", "请输入开始时间!");
    case Outcome::MissingEnd: return platform::translate("tolvane::model::EventRecorder", "请输入结束时间!");
    case Outcome::MissingName: return platform::translate("tolvane::model::EventRecorder", "请输入事项名称!");
    case Outcome::MissingCategory: return platform::translate("tolvane::model::EventRecorder", "请选择类别!");
    case Outcome::UnknownCategory: {
        std::string choices;
        for (std::size_t i = 0; i < slots::kCategories.size(); ++i)
            choices += (i ? platform::translate("tolvane::model::EventRecorder", "、") : "") +
                       categoryNames::shown(slots::kCategories[i]);
        return platform::withArguments(
            platform::translate("tolvane::model::EventRecorder", "没有「%1」这个类别,请选择:%2"), {category, choices});
    }
    case Outcome::StartNotBeforeEnd:
        return platform::translate("tolvane::model::EventRecorder", "开始时间要早于结束时间");
    case Outcome::StoreUnavailable:
        return describe(StoreError::Kind::Unavailable, EventStore::databasePath(), std::string(reason));
    case Outcome::StoreDamaged:
        return describe(StoreError::Kind::Damaged, EventStore::databasePath(), std::string(reason));
    case Outcome::StoreFailed:
        return platform::translate("tolvane::model::EventRecorder", "保存失败,没有写入任何记录") + because;
    }
    return {};
}

std::string boundaryStamp(int boundary, Moment day) {
    return calendar::stampAt(slots::edgeTextForStamp(boundary), day);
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

Outcome storeOutcome(const StoreError& error) {
    switch (error.kind()) {
    case StoreError::Kind::Damaged: return Outcome::StoreDamaged;
    case StoreError::Kind::Unavailable: return Outcome::StoreUnavailable;
    case StoreError::Kind::Failed: break;
    }
    return Outcome::StoreFailed;
}

bool writeOverSlots(EventStore& store, long long& counter, const Event& texts, const std::vector<Event>& stored,
                    const std::vector<SlotRow>& freeSlots, Result& result) {
    Event event = texts;
    // Slots already recorded keep their event's identifier and times and take the new texts.
    for (const Event& existing : stored) {
        event.id = existing.id;
        event.start = existing.start;
        event.end = existing.end;
        if (store.updateEvent(event) != SQLITE_OK) return false;
        ++result.updated;
    }
    // Every free slot gets an event of its own.
    for (const SlotRow& slot : freeSlots) {
        event.start = slot.start;
        event.end = slot.end;
        counter = store.nextEventId(counter);
        event.id = std::to_string(counter);
        if (store.insertEvent(event) != SQLITE_OK) return false;
        ++result.inserted;
    }
    return true;
}

Result recordEvent(EventStore& store, platform::Preferences& preferences, const EventDraft& draft, Moment day,
                   Moment now) {
    Result result;
    result.outcome = checkDraft(draft);
    if (!result.saved()) return result;
    if (!store.isAvailable()) return {Outcome::StoreUnavailable, 0, 0, store.openError()};

    // Identifier and times are each slot's own, set below.
    Event event;
    event.category = draft.category;
    event.name = draft.name;
    event.description = draft.description;
    event.people = draft.people;
    event.place = draft.place;
    event.lastModified = lastModifyText(now);

    long long counter = 0;
    bool committed = false;
    try {
        committed = store.performBatch([&] {
            // Counted on from inside the transaction: no other writer can take
            // the same identifiers before this one commits.
            counter = recordCounter(preferences);
            std::vector<Event> stored = store.eventsStartingBetween(draft.from, draft.to);
            std::unordered_set<std::string> occupied;
            for (const Event& e : stored) occupied.insert(e.start);
            std::vector<SlotRow> free;
            for (SlotRow& slot : slots::freeSlotsWithin(draft.from, draft.to, day))
                if (!occupied.count(slot.start)) free.push_back(std::move(slot));
            return writeOverSlots(store, counter, event, stored, free, result);
        });
    } catch (const StoreError& error) {
        return {storeOutcome(error), 0, 0, error.reason()};
    }
    if (!committed) return {Outcome::StoreFailed, 0, 0, store.failureReason()};
    saveRecordCounter(preferences, counter);
    return result;
}

}  // namespace tolvane::model::EventRecorder
