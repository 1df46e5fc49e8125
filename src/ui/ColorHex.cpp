/*
 * Turns RGB numbers and hexadecimal text into QColor, with scanHex doing the parsing for both text
 * forms. Text with no digit after its prefix gives fully transparent black. Otherwise the number
 * is split into bytes, either as RGB with a separate alpha or as four bytes ending in alpha.
 */
#include "ui/ColorHex.h"

#include <optional>

namespace tolvane::ui {

namespace {

// Strips the prefix and reads the leading hexadecimal digits as one number.
// A number too large for 32 bits saturates, as a scanner of 32-bit values does.
std::optional<std::uint32_t> scanHex(const QString& text) {
    QStringView rest = QStringView(text).trimmed();
    // Only one prefix is stripped: "#0x12" reads the 0, stops at the x and gives 0.
    if (rest.startsWith(u"0x") || rest.startsWith(u"0X"))
        rest = rest.mid(2);
    else if (rest.startsWith(u'#'))
        rest = rest.mid(1);
    std::uint64_t value = 0;
    qsizetype digits = 0;
    for (QChar c : rest) {
        int digit;
        if (c >= u'0' && c <= u'9')
            digit = c.unicode() - u'0';
        else if (c >= u'a' && c <= u'f')
            digit = c.unicode() - u'a' + 10;
        else if (c >= u'A' && c <= u'F')
            digit = c.unicode() - u'A' + 10;
        else
            break;
        // Clamping at each step keeps value small enough that the next multiply cannot overflow 64
        // bits; "1FFFFFFFF" gives 0xFFFFFFFF.
        value = std::min<std::uint64_t>(value * 16 + static_cast<std::uint64_t>(digit), 0xFFFFFFFFu);
        ++digits;
    }
    if (digits == 0) return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

}  // namespace

QColor colorFromRGB(std::uint32_t value) { return colorFromRGB(value, 1.0); }

// Only the low three bytes are used and the top byte is ignored, so 0x12345678 gives red 0x34,
// green 0x56 and blue 0x78.
QColor colorFromRGB(std::uint32_t value, double alpha) {
    QColor color(static_cast<int>((value >> 16) & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                 static_cast<int>(value & 0xFF));
    color.setAlphaF(static_cast<float>(alpha));
    return color;
}

QColor colorWithHexString(const QString& text) { return colorWithHexString(text, 1.0); }

QColor colorWithHexString(const QString& text, double alpha) {
    const auto value = scanHex(text);
    if (!value) return QColor(0, 0, 0, 0);
    return colorFromRGB(*value, alpha);
}

QColor colorWithHexStringWithAlpha(const QString& text) {
    const auto value = scanHex(text);
    if (!value) return QColor(0, 0, 0, 0);
    // Here the top byte is red and the lowest byte is alpha: "#FF000080" is red at alpha 128,
    // while six digits such as "FF0000" give red 0, green 255, blue 0 and alpha 0.
    return QColor(static_cast<int>((*value >> 24) & 0xFF), static_cast<int>((*value >> 16) & 0xFF),
                  static_cast<int>((*value >> 8) & 0xFF), static_cast<int>(*value & 0xFF));
}

// The components are fractions from 0 to 1, not 0 to 255.
QColor createRGBValue(double red, double green, double blue, double alpha) {
    return QColor::fromRgbF(static_cast<float>(red), static_cast<float>(green), static_cast<float>(blue),
                            static_cast<float>(alpha));
}

}  // namespace tolvane::ui
