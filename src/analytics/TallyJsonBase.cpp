#include "analytics/TallyJsonBase.h"

#include <utility>

namespace tolvane::analytics {

using platform::Value;
using platform::ValueMap;

namespace {

bool hasChildren(const Value& value) {
    return (value.isArray() && !value.asArray().empty()) || (value.isMap() && !value.asMap().empty());
}

}  // namespace

void TallyJsonBase::addError(int code, std::string message) {
    errorTrace_.push_back(TallyJsonError{code, std::move(message)});
}

void TallyJsonBase::release(Value& value) {
    // Every container is emptied of its nested containers before it is
    // destroyed, so no destructor ever has more than one level to undo.
    std::vector<Value> pending;
    pending.push_back(std::move(value));
    value = Value();
    while (!pending.empty()) {
        Value current = std::move(pending.back());
        pending.pop_back();
        if (current.isArray()) {
            for (Value& child : current.asArray()) {
                if (hasChildren(child)) pending.push_back(std::move(child));
            }
        } else if (current.isMap()) {
            // The map hands out its entries read-only; the mutable way to a
            // child is by its key.
            ValueMap& map = current.asMap();
            for (const auto& [key, child] : std::as_const(map)) {
                if (hasChildren(child)) pending.push_back(std::move(*map.find(key)));
            }
        }
    }
}

}  // namespace tolvane::analytics
