#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "analytics/TLYBaseEvent.h"
#include "platform/Value.h"

namespace tolvane::analytics {

// An attribute event: an identifier with a map of attribute pairs.
class TLYEkv {
public:
    static constexpr std::size_t kMaxPairs = 10;
    static constexpr std::size_t kMaxKeyBytes = 128;
    static constexpr std::size_t kMaxValueBytes = 256;

    TLYEkv(std::string id, std::optional<std::string> key, platform::ValueMap values,
           double now = TLYBaseEvent::currentTime());

    const std::string& id() const { return id_; }
    const std::optional<std::string>& key() const { return key_; }
    const platform::ValueMap& values() const { return values_; }
    double ts() const { return ts_; }
    std::int32_t du() const { return du_; }
    void setDu(std::int32_t du) { du_ = du; }
    void updateDu(double now = TLYBaseEvent::currentTime()) { du_ = elapsedMilliseconds(ts_, now); }

    // "id", "ts", then the first ten pairs of the map in its order (for a text
    // value the key is cut to 128 bytes and the value to 256, whole characters; a
    // pair with any other value is copied as it is), then "du" when 1 or more.
    // A pair keyed "id" or "ts" replaces that member.
    platform::ValueMap attributes() const;

private:
    std::string id_;
    std::optional<std::string> key_;
    platform::ValueMap values_;
    double ts_;
    std::int32_t du_ = 0;
};

}  // namespace tolvane::analytics
