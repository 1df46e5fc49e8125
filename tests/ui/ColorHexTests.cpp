/*
 * Runs tables of text-to-colour cases through the hex parsers: six hex digits read as RRGGBB with
 * or without a # or 0x prefix and in either case, eight digits as RRGGBBAA, and text that does not
 * parse gives fully transparent black. The integer helpers are opaque unless an alpha is passed.
 */
#include <gtest/gtest.h>

#include "ui/ColorHex.h"
#include "ui/ViewHelpers.h"

namespace tolvane::ui {
namespace {

// One parse case: the input text and the colour it must give.
struct HexCase {
    const char* text;
    QColor expected;
};

TEST(ColorHex, HexStringsReadAsRRGGBBWhateverThePrefix) {
    const QColor red(255, 0, 0, 255);
    const QColor transparent(0, 0, 0, 0);
    const HexCase cases[] = {
        {"#FF0000", red},     {"0xFF0000", red},        {"0XFF0000", red},
        {"FF0000", red},      {"ff0000", red},          {"#484850", QColor(0x48, 0x48, 0x50)},
        {"", transparent},    {"#", transparent},       {"0x", transparent},
        {"red", transparent}, {"#zz0000", transparent},
    };
    // The input text is printed with any failing case.
    for (const auto& c : cases) EXPECT_EQ(colorWithHexString(QString::fromLatin1(c.text)), c.expected) << c.text;
}

TEST(ColorHex, HexStringTakesTheGivenAlpha) {
    const QColor colour = colorWithHexString(QStringLiteral("#06B1EB"), 0.5);
    // Masking with 0xFFFFFF drops the alpha byte so only RGB is compared; the alpha gets a
    // tolerance because 0.5 × 255 is not a whole byte.
    EXPECT_EQ(colour.rgb() & 0xFFFFFF, 0x06B1EBu);
    EXPECT_NEAR(colour.alphaF(), 0.5, 0.01);
}

TEST(ColorHex, HexStringWithAlphaReadsRRGGBBAA) {
    const HexCase cases[] = {
        {"FF000080", QColor(255, 0, 0, 128)},   {"#FF000080", QColor(255, 0, 0, 128)},
        {"0x00FF00FF", QColor(0, 255, 0, 255)}, {"0X0000FF00", QColor(0, 0, 255, 0)},
        {"nothing", QColor(0, 0, 0, 0)},
    };
    for (const auto& c : cases) {
        const QColor colour = colorWithHexStringWithAlpha(QString::fromLatin1(c.text));
        EXPECT_EQ(colour, c.expected) << c.text;
    }
    // An alpha byte of 0x80 is 128, so alphaF is 128 / 255, about 0.502, not exactly 0.5.
    EXPECT_NEAR(colorWithHexStringWithAlpha(QStringLiteral("FF000080")).alphaF(), 128.0 / 255.0, 1e-3);
}

TEST(ColorHex, IntegerValuesAreOpaqueUnlessAnAlphaIsGiven) {
    // 0xF1001A splits into red F1, green 00 and blue 1A, with alpha 255.
    EXPECT_EQ(colorFromRGB(0xF1001A), QColor(0xF1, 0x00, 0x1A, 255));
    const QColor dimmed = colorFromRGB(0x484850, 0.3);
    EXPECT_EQ(dimmed.rgb() & 0xFFFFFF, 0x484850u);
    EXPECT_NEAR(dimmed.alphaF(), 0.3, 0.01);
    EXPECT_EQ(ViewHelpers::colorWithHexValue(0x484850, 0.3), dimmed);
    // createRGBValue takes components from 0 to 1, so 1 maps to 255.
    EXPECT_EQ(createRGBValue(1, 0, 0, 1), QColor(255, 0, 0, 255));
}

}  // namespace
}  // namespace tolvane::ui
