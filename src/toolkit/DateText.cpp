#include "toolkit/DateText.h"

#include <QCoreApplication>
#include <QLocale>

namespace tolvane::toolkit {

namespace {

// The locale follows the translation loaded, not the environment: a Chinese
// window on an English system still writes "周一".
QLocale shownLocale() {
    //: The locale whose day and month names the window's dates use.
    return QLocale(QCoreApplication::translate("tolvane::toolkit::DateText", "zh_CN"));
}

}  // namespace

QString dateText(const QDate& date, const QString& format) { return shownLocale().toString(date, format); }

QString dateText(const QDateTime& moment, const QString& format) { return shownLocale().toString(moment, format); }

}  // namespace tolvane::toolkit
