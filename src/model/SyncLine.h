#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "model/SyncChange.h"

// The journal's text: one JSON object a line. A file begins with a header line
// that names the format's version and the device that writes the file:
//
//   {"journal":"tolvane","version":1,"device":"3f9a0c1d2b4e5f60"}
//
// and goes on with one change a line, stamped ("at") by the writing device's
// hybrid logical clock:
//
//   {"at":"1764547200123-0-3f9a…","slot":1764547200,"end":1764549000,"category":"高效工作",
//    "name":"读书","description":"","actor":"","location":"","lastmodify":"2026-12-01 02:00:00 +0000"}
//   {"at":"…","slot":1764547200,"cleared":true}
//   {"at":"…","goal":"3f9a0c1d2b4e5f60/7","deadline":"2026年06月01日前","title":"Run","achieved":false}
//   {"at":"…","goal":"3f9a0c1d2b4e5f60/7","deleted":true}
//
// Every JSON text of the journal is made and read here, and nowhere else.
namespace tolvane::model::syncLine {

// The version this program writes and the newest it reads.
inline constexpr int kVersion = 1;

struct Header {
    int version = kVersion;
    std::string device;
};

enum class HeaderProblem { None, NotAJournal, NewerVersion };

struct HeaderReading {
    std::optional<Header> header;
    HeaderProblem problem = HeaderProblem::None;
    int version = 0;  // the version a file of a newer version names
};

// The header line of a file that `device` writes, without its line end.
std::string header(std::string_view device);
HeaderReading readHeader(std::string_view line);

// A change's line, without its line end. A text that is not well-formed UTF-8
// (which no reader would take) goes out with U+FFFD for each bad byte.
std::string line(const JournalEntry& entry);
// The change a line holds, or none when it holds none (a line cut short and
// ended by a later append, anything damaged). Keys it does not know are left
// aside, so that a later version may add some.
std::optional<JournalEntry> readLine(std::string_view line);

// Whether a line is one whole JSON object: a line cut short is not.
bool isWholeObject(std::string_view line);

// "3f9a0c1d2b4e5f60/7": how the journal names a goal.
std::string goalText(const GoalKey& key);
std::optional<GoalKey> parseGoal(std::string_view text);

}  // namespace tolvane::model::syncLine
