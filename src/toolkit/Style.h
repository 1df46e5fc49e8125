#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <cstdint>

// Colours, fonts and text the way the screens name them.
namespace tolvane::toolkit {

// 0xRRGGBB, opaque unless an alpha is given.
inline QColor rgb(std::uint32_t value, double alpha = 1.0) {
    QColor color((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF);
    color.setAlphaF(static_cast<float>(alpha));
    return color;
}

// Black or white, whichever reads better on a background (the larger
// contrast ratio of the two, by the colours' relative luminance).
QColor readableTextOn(const QColor& background);

// The system font at a size in points; Chinese text renders in a CJK face.
QFont systemFont(double points, bool bold = false);
// A named face ("HelveticaNeue-Bold"); falls back to the system font of that size.
QFont namedFont(const QString& name, double points);

inline QString text(const std::string& utf8) { return QString::fromStdString(utf8); }
inline std::string utf8(const QString& text) { return text.toStdString(); }

}  // namespace tolvane::toolkit
