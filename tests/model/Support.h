#pragma once

#include <chrono>
#include <string>

#include "model/Calendar.h"
#include "model/Types.h"
#include "support/MomentPrinter.h"

namespace tolvane::testsupport {

// A local moment from "yyyy-MM-dd HH:mm"; fails the test loudly when the text is wrong.
inline model::Moment local(const std::string& text) {
    auto moment = model::calendar::parseMoment(text, "yyyy-MM-dd HH:mm");
    if (!moment) throw std::invalid_argument("bad test date " + text);
    return *moment;
}

// A UTC moment computed without the local zone, to check local conversions against.
inline model::Moment utc(int y, unsigned m, unsigned d, int hour, int minute) {
    using namespace std::chrono;
    const sys_days day{year{y} / month{m} / d};
    return model::Moment(duration_cast<seconds>((day + hours{hour} + minutes{minute}).time_since_epoch()));
}

// A date of the calendar, for the functions that take one.
inline model::Date date(int y, unsigned m, unsigned d) {
    return model::Date{std::chrono::year(y), std::chrono::month(m), std::chrono::day(d)};
}

}  // namespace tolvane::testsupport
