#include "toolkit/Style.h"

#include <QFontDatabase>
#include <algorithm>
#include <cmath>

namespace tolvane::toolkit {

namespace {

QString family() {
    // A face that carries Chinese glyphs; Qt's fallback does the rest.
    static const QString chosen = [] {
        for (const QString& candidate : {QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"),
                                         QStringLiteral("Noto Sans SC"), QStringLiteral("DejaVu Sans")})
            if (QFontDatabase::families().contains(candidate)) return candidate;
        return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    }();
    return chosen;
}

}  // namespace

QColor readableTextOn(const QColor& background) {
    // Relative luminance as WCAG defines it, from the sRGB channels.
    const auto linear = [](double channel) {
        return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    const double luminance =
        0.2126 * linear(background.redF()) + 0.7152 * linear(background.greenF()) + 0.0722 * linear(background.blueF());
    // Contrast against black is (L + 0.05) / 0.05, against white 1.05 / (L + 0.05).
    return (luminance + 0.05) / 0.05 >= 1.05 / (luminance + 0.05) ? QColor(Qt::black) : QColor(Qt::white);
}

QFont systemFont(double points, bool bold) {
    QFont font(family());
    // One point of the phone layout is one logical pixel of the window.
    font.setPixelSize(std::max(1, static_cast<int>(points + 0.5)));
    font.setBold(bold);
    return font;
}

QFont namedFont(const QString& name, double points) {
    return systemFont(points, name.contains(QStringLiteral("Bold"), Qt::CaseInsensitive));
}

}  // namespace tolvane::toolkit
