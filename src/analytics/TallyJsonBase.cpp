/*
 * Appends one error to the end of the trace, after the causes it wraps.
 */
#include "analytics/TallyJsonBase.h"

#include <utility>

namespace tolvane::analytics {

void TallyJsonBase::addError(int code, std::string message) {
    errorTrace_.push_back(TallyJsonError{code, std::move(message)});
}

}  // namespace tolvane::analytics
