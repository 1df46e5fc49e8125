#include "toolkit/Style.h"

#include <QFontDatabase>
#include <algorithm>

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
