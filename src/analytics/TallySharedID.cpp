#include "analytics/TallySharedID.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <random>
#include <sys/random.h>
#include <utility>
#include <vector>

#include "analytics/TLYUtil.h"
#include "platform/PropertyList.h"

namespace tolvane::analytics {

namespace fs = std::filesystem;
using platform::Data;
using platform::Date;
using platform::SharedPasteboard;
using platform::Value;
using platform::ValueMap;

namespace {

constexpr std::string_view kRecordKey = "SharedID";  // also the identifier inside the record
constexpr std::string_view kAppUIDKey = "SharedID_appUID";
constexpr std::string_view kCreatedKey = "SharedID_createdTS";
constexpr std::string_view kSlotKey = "SharedID_slot";
constexpr std::string_view kOptOutKey = "SharedID_optOutTS";
constexpr std::string_view kPasteboardType = "org.SharedID";
constexpr std::string_view kSlotPrefix = "org.SharedID.slot.";
constexpr std::size_t kIdentifierLength = 40;

// Cryptographic randomness; std::random_device only if the kernel call fails.
void randomBytes(unsigned char* out, std::size_t count) {
    while (count > 0) {
        const ssize_t got = ::getrandom(out, count, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        out += got;
        count -= static_cast<std::size_t>(got);
    }
    std::random_device device;
    for (; count > 0; --count) *out++ = static_cast<unsigned char>(device());
}

Date now() {
    // Property lists keep whole seconds; a stored date then reads back equal.
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
    return Date{static_cast<double>(seconds.count())};
}

std::string dateText(const Value* value) {
    if (!value || !value->isDate()) return "(unknown date)";
    const auto seconds = static_cast<std::time_t>(std::floor(value->asDate().secondsSince1970));
    std::tm utc{};
    ::gmtime_r(&seconds, &utc);
    char text[40];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S +0000", &utc);
    return text;
}

// Only well-formed identifiers count: a slot is written by any program of the
// user, and whatever it holds may end up in our reports.
std::optional<std::string> identifierIn(const ValueMap& dict) {
    const Value* value = dict.find(kRecordKey);
    if (!value || !value->isString()) return std::nullopt;
    const std::string& text = value->asString();
    if (text.size() != kIdentifierLength) return std::nullopt;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return std::nullopt;
    return text;
}

std::string textIn(const ValueMap& dict, std::string_view key) {
    const Value* value = dict.find(key);
    return value && value->isString() ? value->asString() : std::string();
}

// The slot a record names, when it is one of ours; any other text is ignored.
std::optional<int> slotNumber(const ValueMap& record) {
    const std::string name = textIn(record, kSlotKey);
    if (!name.starts_with(kSlotPrefix)) return std::nullopt;
    const std::string digits = name.substr(kSlotPrefix.size());
    if (digits.empty() || digits.size() > 2) return std::nullopt;
    for (char c : digits)
        if (c < '0' || c > '9') return std::nullopt;
    const int number = std::stoi(digits);
    if (TallySharedID::slotName(number) != name) return std::nullopt;  // "07" is not slot 7
    return number;
}

}  // namespace

std::string TallySharedID::Error::description() const {
    const Value* value = userInfo.find("description");
    return value ? value->stringOr("") : std::string();
}

TallySharedID::TallySharedID(platform::Preferences& preferences, std::optional<fs::path> pasteboardFolder)
    : preferences_(preferences), folder_(std::move(pasteboardFolder)) {}

TallySharedID& TallySharedID::standard() {
    static std::mutex mutex;
    static std::map<fs::path, std::unique_ptr<TallySharedID>> instances;
    platform::Preferences& preferences = platform::Preferences::standard();
    std::lock_guard lock(mutex);
    auto& instance = instances[preferences.file()];
    if (!instance) instance = std::make_unique<TallySharedID>(preferences);
    return *instance;
}

std::string TallySharedID::slotName(int number) { return std::string(kSlotPrefix) + std::to_string(number); }

std::string TallySharedID::value() { return valueWithError(nullptr); }

std::string TallySharedID::valueWithError(Error* error) {
    Answer answer;
    {
        // The analytics client may ask first from any thread; one computation only.
        std::lock_guard lock(mutex_);
        if (cached_) {
            answer = *cached_;
            if (answer.code == kRetrieved) answer.description = "SharedID in cache from first call";
        } else {
            cached_ = compute();
            answer = *cached_;
        }
    }
    if (error) {
        error->domain = std::string(kErrorDomain);
        error->code = answer.code;
        error->userInfo = ValueMap{{"description", Value(answer.description)}};
    }
    return answer.identifier;
}

void TallySharedID::setOptOut(bool optOut) {
    std::lock_guard lock(mutex_);
    if (!cached_) cached_ = compute();

    const auto stored = preferences_.object(kRecordKey);
    ValueMap record = stored && stored->isMap() ? stored->asMap() : ValueMap{};
    if (!record.contains(kAppUIDKey)) record.set(std::string(kAppUIDKey), Value(applicationUID(std::nullopt)));
    if (!record.contains(kCreatedKey)) record.set(std::string(kCreatedKey), Value(now()));
    if (optOut)
        record.set(std::string(kOptOutKey), Value(now()));
    else
        record.erase(kOptOutKey);
    preferences_.set(std::string(kRecordKey), Value(record));

    // The next computation keeps the opt-out only while our own slot carries
    // it too, so the slot has to learn of it now.
    if (const auto number = slotNumber(record)) {
        if (auto pasteboard = SharedPasteboard::pasteboardWithName(
                slotName(*number), SharedPasteboard::IfMissing::AnswerNothing, folder_)) {
            const ValueMap slot = _getDictFromPasteboard(*pasteboard);
            if (textIn(slot, kAppUIDKey) == textIn(record, kAppUIDKey)) _setDict(record, *pasteboard);
        }
    }
    cached_.reset();
}

std::string TallySharedID::applicationUID(const std::optional<ValueMap>& record) {
    if (auto top = preferences_.object(kAppUIDKey); top && top->isString() && !top->asString().empty())
        return top->asString();
    // Kept in the record so that the program recognises its own slot on every run.
    if (record) {
        if (std::string kept = textIn(*record, kAppUIDKey); !kept.empty()) return kept;
    }
    if (runUID_.empty()) runUID_ = TLYUtil::newUUIDString();
    return runUID_;
}

TallySharedID::Answer TallySharedID::compute() {
    // 1. Our own record.
    std::optional<ValueMap> record;
    if (auto stored = preferences_.object(kRecordKey); stored && stored->isMap()) record = stored->asMap();
    const std::string appUID = applicationUID(record);
    const std::optional<std::string> localIdentifier = record ? identifierIn(*record) : std::nullopt;
    const std::optional<int> ownSlot = record ? slotNumber(*record) : std::nullopt;
    bool optedOut = record && record->contains(kOptOutKey);

    // 2. What the slots hold.
    std::vector<std::pair<std::string, int>> votes;  // in the order first seen
    std::optional<int> freeSlot;
    bool ownSlotFree = false;
    for (int number = 0; number < kSlotCount; ++number) {
        const auto pasteboard =
            SharedPasteboard::pasteboardWithName(slotName(number), SharedPasteboard::IfMissing::AnswerNothing, folder_);
        const ValueMap slot = pasteboard ? _getDictFromPasteboard(*pasteboard) : ValueMap{};
        if (const auto identifier = identifierIn(slot)) {
            auto it = std::find_if(votes.begin(), votes.end(), [&](const auto& v) { return v.first == *identifier; });
            if (it == votes.end())
                votes.emplace_back(*identifier, 1);
            else
                ++it->second;
        } else {
            if (!freeSlot) freeSlot = number;
            if (ownSlot == number) ownSlotFree = true;
        }
        if (pasteboard && textIn(slot, kAppUIDKey) == appUID && optedOut && !slot.contains(kOptOutKey))
            optedOut = false;
    }

    // 3. The most agreed identifier; on a tie the one found in the lower slot.
    std::optional<std::string> mostAgreed;
    int mostVotes = 0;
    for (const auto& [identifier, count] : votes) {
        if (count > mostVotes) {
            mostAgreed = identifier;
            mostVotes = count;
        }
    }

    // 4. The answer.
    bool save = false;
    bool compromised = false;
    std::string answer;
    if (localIdentifier) {
        answer = *localIdentifier;
        compromised = mostAgreed && *mostAgreed != answer;
    } else {
        answer = mostAgreed ? *mostAgreed : _generateFreshSharedID();
        // A record without a usable identifier gets this one too; otherwise
        // the next run would answer differently.
        if (!record) record = ValueMap{};
        record->set(std::string(kRecordKey), Value(answer));
        if (!record->contains(kAppUIDKey)) record->set(std::string(kAppUIDKey), Value(appUID));
        if (!record->contains(kCreatedKey)) record->set(std::string(kCreatedKey), Value(now()));
        save = true;
    }

    // 5. Publish in a slot: our own one when it has become free (the shared
    // folder may have been emptied), or the lowest free one when we have none.
    std::optional<int> target;
    if (ownSlot && ownSlotFree)
        target = ownSlot;
    else if (!ownSlot && freeSlot)
        target = freeSlot;
    if (target && folder_) {
        if (auto pasteboard =
                SharedPasteboard::pasteboardWithName(slotName(*target), SharedPasteboard::IfMissing::Create, folder_)) {
            ValueMap claimed = *record;
            claimed.set(std::string(kSlotKey), Value(slotName(*target)));
            // The record names the slot only once the slot really holds it.
            if (_setDict(claimed, *pasteboard)) {
                record = std::move(claimed);
                save = true;
            }
        }
    }

    // 6.
    if (save) preferences_.set(std::string(kRecordKey), Value(*record));

    // 7.
    if (optedOut) {
        return Answer{std::string(kIdentifierLength, '0'), kOptedOut,
                      "Application with unique id " + appUID + " is opted-out from SharedID as of " +
                          dateText(record->find(kOptOutKey))};
    }
    if (compromised) {
        return Answer{answer, kDiscrepancy,
                      "Found a discrepancy between stored SharedID (reliable) and redundant copies; one "
                      "of the apps on the device is most likely corrupting the SharedID protocol"};
    }
    return Answer{answer, kRetrieved, "SharedID succesfully retrieved"};
}

std::string TallySharedID::_generateFreshSharedID() {
    // The identifier is lowercase where the digest helper writes uppercase.
    std::string text = TLYUtil::md5Value(TLYUtil::newUUIDString());
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    char hex[9];
    if (text.size() != 32) {
        // A crypto library without MD5 (FIPS-only) gives no digest; the digest
        // only spreads the UUID's randomness, so random bytes serve as well.
        std::array<unsigned char, 16> bytes{};
        randomBytes(bytes.data(), bytes.size());
        text.clear();
        for (unsigned char byte : bytes) {
            std::snprintf(hex, sizeof hex, "%02x", byte);
            text += hex;
        }
    }
    std::uint32_t random = 0;
    randomBytes(reinterpret_cast<unsigned char*>(&random), sizeof random);
    random %= 4294967295u;
    std::snprintf(hex, sizeof hex, "%08x", static_cast<unsigned>(random));
    return text + hex;
}

ValueMap TallySharedID::_getDictFromPasteboard(const SharedPasteboard& pasteboard) {
    const auto data = pasteboard.dataForPasteboardType(kPasteboardType);
    if (!data) return {};
    const auto dict =
        platform::PropertyList::parse(std::string_view(reinterpret_cast<const char*>(data->data()), data->size()));
    return dict && dict->isMap() ? dict->asMap() : ValueMap{};
}

bool TallySharedID::_setDict(const ValueMap& dict, SharedPasteboard& pasteboard) {
    const auto xml = platform::PropertyList::serialize(Value(dict));
    if (!xml) return false;
    return pasteboard.setData(Data(xml->begin(), xml->end()), kPasteboardType);
}

}  // namespace tolvane::analytics
