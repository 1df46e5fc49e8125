#include "platform/BundleFacts.h"

#include <optional>

#include "platform/Folders.h"
#include "platform/Log.h"
#include "platform/PropertyList.h"
#include "platform/Value.h"

namespace tolvane::platform {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// What a value that is no text is, as the line refusing it says.
const char* kindOf(const Value& value) {
    switch (value.type()) {
    case Value::Type::Array: return "a list";
    case Value::Type::Map: return "a dictionary";
    case Value::Type::Boolean: return "a boolean";
    case Value::Type::Data: return "data";
    case Value::Type::Date: return "a date";
    default: return "no text";
    }
}

// A fact is a text (or a number, which a packager may well write for an
// identifier); a value of any other kind is refused aloud, never dropped
// without a word.
std::string text(const ValueMap& bundle, std::string_view key) {
    const Value* value = bundle.find(key);
    if (!value || value->isString() || value->isNumber()) return value ? value->stringOr("") : std::string();
    log("Info.plist: refused " + std::string(key) + " (" + kindOf(*value) + ", not a text); it stays unset");
    return {};
}

std::string checked(const ValueMap& bundle, std::string_view key, bool (*valid)(std::string_view)) {
    std::string value = text(bundle, key);
    if (value.empty() || valid(value)) return value;
    // The log escapes what the value holds, a line break or an escape sequence.
    log("Info.plist: refused " + std::string(key) + " \"" + value + "\"; it stays unset");
    return {};
}

ValueMap mapOf(const std::optional<Value>& plist) {
    if (plist && plist->isMap()) return plist->asMap();
    return {};
}

}  // namespace

bool BundleFacts::isHostName(std::string_view host) {
    if (host.empty() || host.size() > 253) return false;
    // Every dot-separated label is 1 to 63 letters, digits or inner hyphens.
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = host.find('.', start);
        const std::string_view label = host.substr(start, dot == std::string_view::npos ? dot : dot - start);
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
        for (char c : label)
            if (!isDigit(c) && !isLetter(c) && c != '-') return false;
        if (dot == std::string_view::npos) return true;
        start = dot + 1;
    }
}

bool BundleFacts::isStoreId(std::string_view id) {
    if (id.empty() || id.size() > 19) return false;
    for (char c : id)
        if (!isDigit(c)) return false;
    return true;
}

bool BundleFacts::isMailAddress(std::string_view address) {
    const std::size_t at = address.find('@');
    if (at == std::string_view::npos || at == 0 || at > 64) return false;
    const std::string_view local = address.substr(0, at);
    const std::string_view domain = address.substr(at + 1);
    if (local.front() == '.' || local.back() == '.' || local.find("..") != std::string_view::npos) return false;
    // The unquoted local part, less the characters that mean something in a
    // link ("?", "&", "#", "%", "/" and "=").
    constexpr std::string_view kLocalMarks = "!$'*+-^_`{|}~.";
    for (char c : local)
        if (!isDigit(c) && !isLetter(c) && kLocalMarks.find(c) == std::string_view::npos) return false;
    return domain.find('.') != std::string_view::npos && isHostName(domain);
}

std::string BundleFacts::shortVersion() const {
    const std::size_t first = version_.find('.');
    if (first == std::string::npos) return version_;
    const std::size_t second = version_.find('.', first + 1);
    return version_.substr(0, second);
}

BundleFacts BundleFacts::current() { return fromMap(mapOf(PropertyList::read(Folders::resources() / "Info.plist"))); }

BundleFacts BundleFacts::fromXml(std::string_view xml) { return fromMap(mapOf(PropertyList::parse(xml))); }

BundleFacts BundleFacts::fromMap(const ValueMap& bundle) {
    BundleFacts facts;
    facts.version_ = text(bundle, "CFBundleShortVersionString");
    facts.storeHost_ = checked(bundle, "AppStoreHost", &isHostName);
    facts.storeId_ = checked(bundle, "AppStoreId", &isStoreId);
    facts.feedbackAddress_ = checked(bundle, "FeedbackAddress", &isMailAddress);
    facts.makerName_ = text(bundle, "MakerName");
    return facts;
}

}  // namespace tolvane::platform
