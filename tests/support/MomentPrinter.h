#pragma once

#include <chrono>
#include <ostream>

// GoogleTest prints a moment that a check found wrong as its seconds since
// 1970 and its UTC time. Found by argument-dependent lookup, so it lives with
// the type.
namespace std::chrono {

inline void PrintTo(const sys_seconds& moment, std::ostream* out) {
    const auto day = floor<days>(moment);
    const year_month_day date{day};
    const hh_mm_ss<seconds> time{moment - day};
    *out << moment.time_since_epoch().count() << " (" << static_cast<int>(date.year()) << '-'
         << static_cast<unsigned>(date.month()) << '-' << static_cast<unsigned>(date.day()) << ' '
         << time.hours().count() << ':' << time.minutes().count() << ':' << time.seconds().count() << " UTC)";
}

inline void PrintTo(const year_month_day& date, std::ostream* out) {
    *out << static_cast<int>(date.year()) << '-' << static_cast<unsigned>(date.month()) << '-'
         << static_cast<unsigned>(date.day());
}

}  // namespace std::chrono
