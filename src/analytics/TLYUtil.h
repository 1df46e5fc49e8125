#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Value.h"

// What the analytics client asks about the device, the application and the moment,
// and the small encoding helpers it needs on the wire. Every fact is text; a fact
// this machine cannot supply is empty text, except the few answers that are
// optional and say so.
namespace tolvane::analytics::TLYUtil {

// --- Facts about the client, the system and the application ---------------------

// The service files our reports under the SDK family it was written for, so these
// two stay the wire values the service knows.
std::string sdkTypeString();
std::string osString();
std::string sdkVersionString();

// The distribution's VERSION_ID from os-release, else the kernel release.
std::string osVersionString();
// The machine's product name from DMI, else the processor architecture.
std::string deviceModelString();

// The override the client was given when it is non-empty, else the bundle's
// CFBundleVersion.
std::string appVersionString(std::string_view versionOverride = {});
std::string appShortVersionString();
std::string appPackageNameString();
std::string appDisplayNameString();

// From the locale environment: the country code ("CN") and the first preferred
// language ("zh-CN").
std::string countryString();
std::string languageString();

// The local offset from GMT in whole hours, truncated toward zero: +5:30 gives "5".
std::string timezoneString();
std::string timezoneString(std::time_t moment);
// Local "HH:mm:ss" and "yyyy-MM-dd".
std::string timeString();
std::string timeString(std::time_t moment);
std::string dateString();
std::string dateString(std::time_t moment);

// The GUI tells us the screen it shows on: bounds in points and, when the
// display reports one, the scale. Sizes that are not finite, not positive or
// absurdly large are ignored. Without a call the phone window's own display
// (320 x 568 points at scale 2) is assumed.
void setScreenSize(double widthPoints, double heightPoints, std::optional<double> scale);
// Forgets what the GUI said, back to the assumed display.
void clearScreenSize();
// "height x width" in pixels.
std::string resolutionString();

// "WiFi" when the machine is on any link other than a mobile modem, "CellNetwork"
// when it reaches the network only through mobile modems, empty when offline.
std::string accessString();
// There is no telephony service to ask on this machine: always empty.
std::string carrierString();
// The hardware address is never sent: see the source for why. Always none.
std::optional<std::string> deviceMacAddressString();

// The shared device identifier: TallySharedID::standard(), so the preferences
// of the current home and the default shared pasteboard folder.
std::string sharedIDString();

// No advertising identifier exists here: always empty.
std::string deviceIDAdverString();
// A random UUID made once and kept in the user's preferences, so that it stays
// the same for this installation and says nothing about the hardware.
std::string deviceIDVendorString();
// Store installs leave no item metadata beside the program here: always none.
std::optional<std::string> itemIdString();
std::optional<std::string> pDateString();

// The MD5 of the seconds since 1970 followed by the application key, so two
// identifiers made in the same second with the same key are equal.
std::string sessionId(std::string_view appKey);
std::string sessionId(std::string_view appKey, std::time_t moment);

// --- Encoding helpers ---------------------------------------------------------

// MD5 of the text's bytes as 32 uppercase hexadecimal digits; empty text if the
// crypto library refuses (a FIPS-only configuration has no MD5).
std::string md5Value(std::string_view text);

// A new random (version 4) UUID in its uppercase text form.
std::string newUUIDString();

// Every byte except ASCII letters, digits and "-._~" as "%XX" (uppercase hex).
std::string urlEncode(std::string_view text);

// A zlib stream (RFC 1950 around RFC 1951) of the bytes at the default level;
// none when compression fails.
std::optional<platform::Data> deflatedData(std::span<const std::uint8_t> bytes);
std::optional<platform::Data> deflatedData(std::string_view bytes);
// The prefix bytes followed by the compressed source at the given level
// (0-9, or -1 for zlib's default); none for any other level.
std::optional<platform::Data> deflatedDataPrefixedWith(std::span<const std::uint8_t> prefix, int level,
                                                       std::span<const std::uint8_t> source);

// The longest leading part of the UTF-8 text that fits in the limit without
// splitting a character. A byte that does not begin a well-formed character counts
// as a character of its own, so malformed input is cut at a byte boundary.
std::string getString(std::string_view text, std::size_t bytesLength);

// Compact JSON text of any value, keys in map order, from a fresh writer. None
// when the writer refuses the value; its error trace then goes to the platform log.
std::optional<std::string> JSONFragment(const platform::Value& value);
// The map or list the JSON text holds, from a fresh reader. None for any other
// value or unreadable text; the reader's error trace then goes to the platform log.
std::optional<platform::Value> JSONValue(std::string_view text);

// The text, or empty text for none.
std::string returnCheck(const std::optional<std::string>& value);

// --- Debug log ----------------------------------------------------------------

// The client switches this with its own log setting.
void setDebugLogEnabled(bool enabled);
bool debugLogEnabled();
// "Tally: <message>" to the platform log, only while the debug log is enabled.
void debugLog(std::string_view message);

// --- Readers of machine files, with their roots open to tests ------------------

// product_name in a DMI folder (/sys/class/dmi/id); empty when missing or a
// firmware placeholder such as "To be filled by O.E.M.".
std::string dmiProductName(const std::filesystem::path& dmiFolder);

// VERSION_ID from root/etc/os-release, else root/usr/lib/os-release; empty when
// neither names one.
std::string osReleaseVersion(const std::filesystem::path& root);

// Names of interfaces that are up, running, not loopback and have an IPv4 address.
std::vector<std::string> ipv4InterfaceNames();

enum class LinkKind { Wireless, Mobile, Other };
// How one interface reaches the network, read from a folder laid out like
// /sys/class/net: "wireless" or "phy80211" inside the interface's folder means
// Wi-Fi; DEVTYPE=wwan in its uevent or a "wwan"/"ww" name means a mobile modem.
LinkKind linkKind(const std::string& interfaceName, const std::filesystem::path& netClassFolder);
// The access text for the given interfaces: empty for none, "CellNetwork" when all
// are mobile modems, else "WiFi".
std::string accessFor(const std::vector<std::string>& interfaceNames, const std::filesystem::path& netClassFolder);

// Parts of a POSIX locale name "language[_TERRITORY][.codeset][@modifier]".
// "C", "POSIX" and empty names carry neither.
std::string countryOfLocale(std::string_view localeName);
// "language" or "language-TERRITORY".
std::string languageOfLocale(std::string_view localeName);

}  // namespace tolvane::analytics::TLYUtil
