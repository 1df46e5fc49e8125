/*
 * Builds the attribute event's record. The constructor stores the identifier, optional key, pairs
 * and stamp. attributes() turns them into the map that is sent, trimming text pairs through
 * TLYUtil::getString.
 */
#include "analytics/TLYEkv.h"

#include "analytics/TLYUtil.h"

namespace tolvane::analytics {

TLYEkv::TLYEkv(std::string id, std::optional<std::string> key, platform::ValueMap values, double now)
    : id_(std::move(id)), key_(std::move(key)), values_(std::move(values)), ts_(now) {}

platform::ValueMap TLYEkv::attributes() const {
    platform::ValueMap map{{"id", id_}, {"ts", ts_}};
    std::size_t taken = 0;
    for (const auto& [key, value] : values_) {
        // The post-increment tests the count before it rises, so pairs 0 through 9 go in and the
        // eleventh stops the loop; a twelve-pair map yields ten.
        if (taken++ == kMaxPairs) break;
        if (!value.isString()) {
            TLYUtil::debugLog(
                "(Warning) Tally event's keys and values must be string ,key's max length 64 and value's max "
                "length 256");
            map.set(key, value);  // copied as it is, key included
            continue;
        }
        // Key and value are cut separately, so two long keys that share their first 128 bytes end
        // up as one entry, the later pair winning.
        map.set(TLYUtil::getString(key, kMaxKeyBytes), TLYUtil::getString(value.asString(), kMaxValueBytes));
    }
    if (du_ >= 1) map.set("du", du_);
    return map;
}

}  // namespace tolvane::analytics
