#pragma once

#include <QColor>
#include <QString>
#include <cstdint>

// Colours the way the screens give them: 0xRRGGBB integers and hex texts.
namespace tolvane::ui {

// 0xRRGGBB, opaque.
QColor colorFromRGB(std::uint32_t value);
// 0xRRGGBB with the given alpha (0 to 1).
QColor colorFromRGB(std::uint32_t value, double alpha);

// "#RRGGBB", "0xRRGGBB", "0XRRGGBB" or "RRGGBB"; opaque, or with the given alpha.
// A text without hexadecimal digits gives the fully transparent colour.
QColor colorWithHexString(const QString& text);
QColor colorWithHexString(const QString& text, double alpha);
// The same prefixes, read as RRGGBBAA.
QColor colorWithHexStringWithAlpha(const QString& text);

// A colour from four components between 0 and 1.
QColor createRGBValue(double red, double green, double blue, double alpha);

}  // namespace tolvane::ui
