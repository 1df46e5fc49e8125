#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Value.h"

namespace tolvane::analytics {

// One error of a JSON reader or writer call. The errors of one call form a
// chain: in the trace, every error after the first wraps the one before it, so
// the innermost cause comes first and the outermost context last.
struct TallyJsonError {
    static constexpr std::string_view domain = "org.Kelvora.JSON.ErrorDomain";

    // The codes the analytics client reports; several messages share a code.
    enum Code : int {
        Unsupported = 1,  // a value or key the writer cannot write
        BadNumber = 2,
        Parse = 3,
        NotJson = 4,  // valid, but not a map or list
        ControlCharacter = 5,
        BadUnicode = 6,
        TooDeep = 7,
        IllegalEscape = 8,
        TrailingComma = 9,
        Garbage = 10,
        EndOfInput = 11,
        NilInput = 12,
    };

    int code = 0;
    std::string message;

    friend bool operator==(const TallyJsonError&, const TallyJsonError&) = default;
};

// What the JSON reader and writer share: the error trace of the last call and
// the nesting limit.
class TallyJsonBase {
public:
    static constexpr std::size_t defaultMaxDepth = 512;

    // The errors of the last call, innermost first; empty when it succeeded.
    const std::vector<TallyJsonError>& errorTrace() const { return errorTrace_; }

    // Greatest nesting of lists and maps a call accepts; 0 means unlimited.
    std::size_t maxDepth() const { return maxDepth_; }
    void setMaxDepth(std::size_t maxDepth) { maxDepth_ = maxDepth; }

protected:
    TallyJsonBase() = default;
    TallyJsonBase(const TallyJsonBase&) = default;
    TallyJsonBase& operator=(const TallyJsonBase&) = default;
    ~TallyJsonBase() = default;

    void clearErrorTrace() { errorTrace_.clear(); }
    void addError(int code, std::string message);

    // Whether entering a container at `depth` (the outermost being 1) breaks the limit.
    bool exceedsMaxDepth(std::size_t depth) const { return maxDepth_ != 0 && depth > maxDepth_; }

private:
    std::vector<TallyJsonError> errorTrace_;
    std::size_t maxDepth_ = defaultMaxDepth;
};

}  // namespace tolvane::analytics
