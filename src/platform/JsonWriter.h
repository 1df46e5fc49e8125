#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Value.h"

namespace tolvane::platform {

// The one writer of JSON text in the program: the command line's --json
// output, the export and the analytics documents all go through it, so that
// they agree on what a text may carry.
//
// Whatever a text holds, the output is JSON: bytes that are not UTF-8 are
// written as U+FFFD (and counted, for the export to say so), the quotation
// mark, the backslash and the C0 controls are escaped ("\n", "\t", "\u001b"),
// and for output a person may see on a terminal DEL and the C1 controls
// (U+0080–U+009F, such as U+009B, the one-byte CSI) are escaped too.
//
// Nesting is followed on the heap, not the machine stack, so with no depth
// limit any value can be written.
class JsonWriter {
public:
    enum class Layout {
        Compact,
        // A line break and two spaces of indent per level before every member,
        // and " : " between key and value.
        Indented,
    };
    enum class KeyOrder { AsStored, Sorted };  // Sorted: by the bytes of their UTF-8 text
    enum class Controls {
        // Only what JSON requires: the C0 controls.
        JsonMinimum,
        // The C0 controls, DEL and the C1 controls.
        AllEscaped,
    };
    struct Style {
        Layout layout = Layout::Compact;
        KeyOrder keyOrder = KeyOrder::AsStored;
        Controls controls = Controls::AllEscaped;
        std::size_t maxDepth = 0;  // greatest nesting of lists and maps; 0: no limit
    };

    // Why a value could not be written.
    struct Failure {
        enum class Problem {
            None,
            TooDeep,     // lists and maps nested deeper than maxDepth
            NoJsonForm,  // a date or bytes
        };
        Problem problem = Problem::None;
        Value::Type type = Value::Type::Null;  // of the value without a JSON form
        // The keys of the maps around the place, innermost first: each the key
        // whose value could not be written.
        std::vector<std::string> keys;
    };

    JsonWriter() = default;
    explicit JsonWriter(Style style) : style_(style) {}

    const Style& style() const { return style_; }
    void setStyle(Style style) { style_ = style; }

    // Appends the JSON text of a value. False when it has a part without a
    // JSON form, or is nested too deeply: failure() says where, and `out`
    // may then hold part of the text.
    bool write(const Value& value, std::string& out);

    // Appends one text as a JSON string.
    void writeText(std::string_view text, std::string& out);

    // Texts (and keys) written so far that were not UTF-8.
    std::size_t repairedTexts() const { return repairedTexts_; }

    const Failure& failure() const { return failure_; }

private:
    // A list or map being written, and which of its members comes next.
    struct Frame {
        const Value* container;
        std::size_t next;
        std::size_t size;
    };

    bool writeScalar(const Value& value, std::string& out);
    const ValueMap::Entry& mapEntry(std::size_t level, std::size_t index) const;
    void newLine(std::size_t depth, std::string& out) const;
    bool fail(Failure::Problem problem, Value::Type type);
    void writeTextSlowly(std::string_view text, std::string& out);

    Style style_;
    std::size_t repairedTexts_ = 0;
    Failure failure_;
    std::vector<Frame> frames_;
    // Entry order of the map at each depth when keys are sorted; kept between
    // calls so that writing does not allocate for it again.
    std::vector<std::vector<const ValueMap::Entry*>> sortedEntries_;
};

}  // namespace tolvane::platform
