#pragma once

#include <gtest/gtest.h>

#include "model/MOVADAO.h"
#include "support/TestHome.h"

namespace tolvane::model::testsupport {

// A fresh home with the seed database, in a fixed zone, and the shared store on it.
class StoreTest : public ::testing::Test {
protected:
    StoreTest() : zone_("Asia/Shanghai") {}
    ~StoreTest() override { store.closeConnection(); }

    Record event(const std::string& id, const std::string& start, const std::string& end,
                 const std::string& name = "读书", const std::string& category = "高效工作") {
        return {{"eventId", id},       {"start", start}, {"end", end},           {"category", category},
                {"name", name},        {"description", ""}, {"actor", ""},       {"location", ""},
                {"lastmodify", "2014-05-01 03:04:05 +0000"}};
    }

    tolvane::testing::TestHome home;
    tolvane::testing::ZoneScope zone_;
    MOVADAO& store = MOVADAO::instance();
};

}  // namespace tolvane::model::testsupport
