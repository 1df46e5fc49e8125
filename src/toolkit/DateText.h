#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

namespace tolvane::toolkit {

// A day written with a Qt date format ("M月d日 ddd", "ddd d MMM") in the
// language the window speaks: day and month names come from that language's
// locale, so "ddd" is "周一" in Chinese and "Mon" in English. The formats
// themselves are translated texts of the screens that use them.
QString dateText(const QDate& date, const QString& format);
QString dateText(const QDateTime& moment, const QString& format);

}  // namespace tolvane::toolkit
