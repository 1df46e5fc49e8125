/*
 * Reads a top-level JSON list one item at a time from a ReadAhead buffer, so the whole text never
 * has to be in memory. The method next walks place_ through BeforeList, AfterItem, AfterList and
 * Done, and returns Item, End or Failed; callers call it repeatedly until it stops returning Item.
 * Each item is parsed by JsonReader::readLeading on the pending bytes, and more input is pulled in
 * until the value is complete or largestItem_ is reached. Every failure is stored in trouble_
 * (and, for JSON errors, in failure_ with whole-input positions) and moves place_ to Done, so
 * later calls keep returning Failed.
 */
#include "platform/JsonListStream.h"

#include <string_view>
#include <utility>

#include "platform/ReadAhead.h"

namespace tolvane::platform {

namespace {

using Problem = JsonReader::Problem;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The first byte of a JSON value other than a list.
bool beginsValue(char c) {
    return c == '{' || c == '"' || c == '-' || (c >= '0' && c <= '9') || c == 't' || c == 'f' || c == 'n';
}

// These stops mean the source ended before its real end, so missing bytes are reported as
// InputStopped rather than as a JSON error.
bool stoppedShort(const ReadAhead& input) {
    return input.stop() == ReadAhead::Stop::Unreadable || input.stop() == ReadAhead::Stop::TooLarge;
}

}  // namespace

JsonListStream::JsonListStream(ReadAhead& input, std::size_t largestItem, JsonReader::Grammar grammar)
    : input_(input), largestItem_(largestItem), reader_(grammar) {}

bool JsonListStream::isBlank(char c) const {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') return true;
    // Vertical tab and form feed count as blanks only under the CLocale grammar.
    return reader_.grammar().blanks == JsonReader::Blanks::CLocale && (c == '\v' || c == '\f');
}

// Returns true with a non-blank byte at the front of pending, or false once the source has no more
// input and only blanks were found.
bool JsonListStream::skipBlanks() {
    for (;;) {
        const std::string_view pending = input_.pending();
        std::size_t blanks = 0;
        while (blanks < pending.size() && isBlank(pending[blanks])) ++blanks;
        input_.take(blanks);
        if (blanks < pending.size()) return true;
        if (!input_.more()) return false;
    }
}

JsonListStream::Step JsonListStream::next(Value& item) {
    for (;;) {
        switch (place_) {
        case Place::BeforeList: {
            if (reader_.grammar().byteOrderMark == JsonReader::ByteOrderMark::Skipped) {
                // Reads more until three bytes are pending or the source ends, so a byte order
                // mark split across reads is still recognised.
                while (input_.pending().size() < kByteOrderMark.size() && input_.more()) {
                }
                if (input_.pending().substr(0, kByteOrderMark.size()) == kByteOrderMark)
                    input_.take(kByteOrderMark.size());
            }
            // Reached for empty or all-blank input.
            if (!skipBlanks()) return endedEarly(Problem::EndBeforeValue, false);
            const char first = input_.pending().front();
            // A JSON value other than a list is reported as NotAList; any other byte is a syntax
            // error.
            if (first != '[') return beginsValue(first) ? failWith(Trouble::NotAList)
                                                         : failJson(Problem::UnexpectedCharacter, false);
            input_.take(1);
            if (!skipBlanks()) return endedEarly(Problem::EndInsideList, true);
            // For "[]", the loop goes on to AfterList without reporting any item.
            if (input_.pending().front() == ']') {
                input_.take(1);
                place_ = Place::AfterList;
                break;
            }
            return readItem(item);
        }
        case Place::AfterItem: {
            if (!skipBlanks()) return endedEarly(Problem::EndInsideList, true);
            const char c = input_.pending().front();
            if (c == ']') {
                input_.take(1);
                place_ = Place::AfterList;
                break;
            }
            if (c == ',') {
                input_.take(1);
                if (!skipBlanks()) return endedEarly(Problem::EndInsideList, true);
                // For example, "[1,]" fails here rather than reading the bracket as an item.
                if (input_.pending().front() == ']') return failJson(Problem::TrailingCommaInList, true);
                return readItem(item);
            }
            // With optional commas, "[1 2]" reads 2 as the next item.
            if (reader_.grammar().commas == JsonReader::Commas::Optional) return readItem(item);
            return failJson(Problem::CommaOrListEndExpected, true);
        }
        case Place::AfterList:
            if (skipBlanks()) return failJson(Problem::TextAfterValue, false);
            // Even after the closing bracket, a source that stopped short is reported as
            // InputStopped, because whatever was cut off is unknown.
            if (stoppedShort(input_)) return failWith(Trouble::InputStopped);
            place_ = Place::Done;
            return Step::End;
        case Place::Done: return trouble_ == Trouble::None ? Step::End : Step::Failed;
        }
    }
}

JsonListStream::Step JsonListStream::readItem(Value& item) {
    // The line where the item starts is recorded before any of it is taken.
    itemLine_ = input_.line();
    for (;;) {
        const std::string_view pending = input_.pending();
        std::size_t end = 0;
        JsonReader::Result read = reader_.readLeading(pending, end);
        const bool sourceEnded = input_.stop() == ReadAhead::Stop::End;
        // A value that reaches the last pending byte may go on (a number, say):
        // it is complete once a byte follows it or the source has ended.
        if (read.value && (end < pending.size() || sourceEnded)) {
            if (end > largestItem_) return failWith(Trouble::ItemTooLarge);
            input_.take(end);
            item = std::move(*read.value);
            ++itemsRead_;
            place_ = Place::AfterItem;
            return Step::Item;
        }
        // A failure is final unless it only ran out of pending bytes while the source may still
        // supply more.
        if (!read.value && (!read.failure.cutShort || sourceEnded)) {
            failure_ = std::move(read.failure);
            // Where the item began in the whole input, and the list around it.
            failure_.offset += static_cast<std::size_t>(input_.offset());
            // Only the item's first line shares a line with text before it, so only there is the
            // column shifted; a reader column of 3 for an item starting at column 5 becomes 7.
            if (failure_.line == 1) failure_.column += input_.column() - 1;
            failure_.line += input_.line() - 1;
            failure_.enclosures.push_back({.isMap = false, .key = {}});
            return failWith(Trouble::Json);
        }
        // The item goes on past what is pending: read again with more.
        if (stoppedShort(input_)) return failWith(Trouble::InputStopped);
        // Pending already holds largestItem_ bytes without a complete value, so reading more could
        // only give a larger item.
        if (pending.size() >= largestItem_) return failWith(Trouble::ItemTooLarge);
        // The result is not checked here: on the next pass, stop() tells whether the source ended.
        input_.more();
    }
}

JsonListStream::Step JsonListStream::failWith(Trouble trouble) {
    trouble_ = trouble;
    place_ = Place::Done;
    return Step::Failed;
}

// The position reported is the current input position, that is, the byte at the front of pending.
JsonListStream::Step JsonListStream::failJson(Problem problem, bool insideList) {
    failure_ = {};
    failure_.problem = problem;
    failure_.offset = static_cast<std::size_t>(input_.offset());
    failure_.line = input_.line();
    failure_.column = input_.column();
    if (insideList) failure_.enclosures.push_back({.isMap = false, .key = {}});
    failure_.reason = JsonReader::reasonOf(problem, !insideList);
    return failWith(Trouble::Json);
}

JsonListStream::Step JsonListStream::endedEarly(Problem problem, bool insideList) {
    if (stoppedShort(input_)) return failWith(Trouble::InputStopped);
    const Step step = failJson(problem, insideList);
    // The text really ended here, so the failure is marked as cut short, unlike a stop in the
    // source, which is reported above as InputStopped.
    failure_.cutShort = true;
    return step;
}

}  // namespace tolvane::platform
