#pragma once

#include <chrono>
#include <string>

#include "model/Calendar.h"
#include "model/Types.h"

namespace tolvane::testsupport {

// A local moment from "yyyy-MM-dd HH:mm"; fails the test loudly when the text is wrong.
inline model::Moment local(const std::string& text) {
    auto moment = model::calendar::parseMoment(text, "yyyy-MM-dd HH:mm");
    if (!moment) throw std::invalid_argument("bad test date " + text);
    return *moment;
}

inline std::string stamp(const std::string& text) { return std::to_string(local(text).time_since_epoch().count()); }

// A UTC moment computed without the local zone, to check local conversions against.
inline long long utc(int y, unsigned m, unsigned d, int hour, int minute) {
    using namespace std::chrono;
    const sys_days day{year{y} / month{m} / d};
    return duration_cast<seconds>((day + hours{hour} + minutes{minute}).time_since_epoch()).count();
}

}  // namespace tolvane::testsupport
