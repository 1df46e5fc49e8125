#pragma once

#include <cstddef>

#include "platform/JsonReader.h"
#include "platform/Value.h"

namespace tolvane::platform {

class ReadAhead;

// The items of a JSON document that is one list, read one at a time: the
// list's own punctuation here, each item by the program's one JSON reader
// (JsonReader::readLeading) from the bytes pending, with more of them read
// whenever an item runs past what is pending. However long the list, no more
// than one item is held at once, and no item larger than a limit.
class JsonListStream {
public:
    enum class Step {
        Item,    // the next item was read
        End,     // the list closed and nothing but white space follows it
        Failed,  // trouble() says why
    };
    enum class Trouble {
        None,
        Json,          // not JSON, or cut short: failure() says what and where in the whole input
        NotAList,      // the document is a value of another kind
        ItemTooLarge,  // an item longer than the limit; itemLine() says where it starts
        InputStopped,  // the source could not be read or holds too much (the ReadAhead's stop() says which)
    };

    // Items of more than `largestItem` bytes are refused. The grammar is the
    // reader's; a byte order mark is skipped (or refused) before the list.
    JsonListStream(ReadAhead& input, std::size_t largestItem, JsonReader::Grammar grammar = {});

    Step next(Value& item);

    Trouble trouble() const { return trouble_; }
    const JsonReader::Failure& failure() const { return failure_; }
    // The number of items read so far: the index of the item being read.
    std::size_t itemsRead() const { return itemsRead_; }
    // The line the item being read (or read last) starts on.
    std::size_t itemLine() const { return itemLine_; }

private:
    enum class Place { BeforeList, AfterItem, AfterList, Done };

    // Takes white space; false when the input ends (or stops) first.
    bool skipBlanks();
    bool isBlank(char c) const;
    Step readItem(Value& item);
    Step failWith(Trouble trouble);
    // A problem of the list's own punctuation, or of the document around it, at the first pending byte.
    Step failJson(JsonReader::Problem problem, bool insideList);
    // The input ended or stopped where more was needed.
    Step endedEarly(JsonReader::Problem problem, bool insideList);

    ReadAhead& input_;
    std::size_t largestItem_;
    JsonReader reader_;
    Place place_ = Place::BeforeList;
    Trouble trouble_ = Trouble::None;
    JsonReader::Failure failure_;
    std::size_t itemsRead_ = 0;
    std::size_t itemLine_ = 1;
};

}  // namespace tolvane::platform
