#pragma once

#include <string>
#include <string_view>

namespace tolvane::platform {

class ValueMap;

// What the application's bundle says about itself (resources/Info.plist): its
// version, where it is rated, where feedback goes and who makes it. The settings
// and about screens read these instead of carrying literals, so a packager
// changes one file.
//
// Keys: "CFBundleShortVersionString", "AppStoreHost", "AppStoreId",
// "FeedbackAddress", "MakerName". A value of the wrong form is refused with one
// line in the platform log and counts as unset: links and mail are built from
// these texts, so nothing odd may reach them.
class BundleFacts {
public:
    // Read afresh from Info.plist in the resources folder; a missing or unreadable
    // file gives every fact unset.
    static BundleFacts current();
    // The facts in a property list's text (for tests and for current()).
    static BundleFacts fromXml(std::string_view xml);

    // "name.example" (letters, digits, dots and hyphens; no port, no scheme).
    static bool isHostName(std::string_view text);
    // Decimal digits only, at most 19 of them.
    static bool isStoreId(std::string_view text);
    // "local@domain.tld" with the usual unquoted local part and a host name
    // holding at least one dot; nothing that could end a mail link's address.
    static bool isMailAddress(std::string_view text);

    // "1.0.0", as the bundle gives it.
    const std::string& version() const { return version_; }
    // The version as people read it: its first two parts ("1.0" of "1.0.0").
    std::string shortVersion() const;
    const std::string& storeHost() const { return storeHost_; }
    const std::string& storeId() const { return storeId_; }
    const std::string& feedbackAddress() const { return feedbackAddress_; }
    const std::string& makerName() const { return makerName_; }

private:
    static BundleFacts fromMap(const ValueMap& bundle);

    std::string version_;
    std::string storeHost_;
    std::string storeId_;
    std::string feedbackAddress_;
    std::string makerName_;
};

}  // namespace tolvane::platform
