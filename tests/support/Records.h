#pragma once

#include <string>

#include <gtest/gtest.h>

#include "model/Calendar.h"
#include "model/EventRecorder.h"
#include "model/EventStore.h"
#include "platform/Preferences.h"

namespace tolvane::testsupport {

// Records slots FROM–TO (boundary indexes, 0 = 7:00 … 34 = the day's end) of a
// day straight into the store, as the editor's ✓ would.
inline void recordSlots(model::Moment day, int from, int to, const std::string& name, const std::string& category) {
    model::EventRecorder::EventDraft draft;
    draft.day = model::calendar::dateOf(day);
    draft.from = model::SlotEdge(from);
    draft.to = model::SlotEdge(to);
    draft.name = name;
    draft.category = model::Category::fromStored(category);
    ASSERT_TRUE(model::EventRecorder::recordEvent(model::EventStore::instance(), platform::Preferences::standard(),
                                                  draft, model::calendar::now())
                    .saved());
}

}  // namespace tolvane::testsupport
