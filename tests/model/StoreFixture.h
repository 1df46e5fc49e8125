#pragma once

#include <gtest/gtest.h>

#include "model/EventStore.h"
#include "support/TestHome.h"

namespace tolvane::testsupport {

// A fresh home with the seed database, in a fixed zone, and the shared store on it.
class StoreTest : public ::testing::Test {
protected:
    StoreTest() : zone_("Asia/Shanghai") {}
    ~StoreTest() override { store.closeConnection(); }

    model::Event event(const std::string& id, model::Moment start, model::Moment end, const std::string& name = "读书",
                       const std::string& category = "高效工作") {
        return {.id = id,
                .start = start,
                .end = end,
                .category = model::Category::fromStored(category),
                .name = name,
                .description = "",
                .people = "",
                .place = "",
                .lastModified = "2014-05-01 03:04:05 +0000"};
    }

    TestHome home;
    ZoneScope zone_;
    model::EventStore& store = model::EventStore::instance();
};

}  // namespace tolvane::testsupport
