#include "ui/CategoryTitle.h"

#include <QCoreApplication>
#include <string>

namespace tolvane::ui {

namespace {

constexpr const char* kContext = "tolvane::ui::CategoryTitle";

// Listed for the translators only: the names come from the store at run time.
[[maybe_unused]] constexpr const char* kStoredNames[] = {QT_TRANSLATE_NOOP("tolvane::ui::CategoryTitle", "高效工作"),
                                                         QT_TRANSLATE_NOOP("tolvane::ui::CategoryTitle", "尽情娱乐"),
                                                         QT_TRANSLATE_NOOP("tolvane::ui::CategoryTitle", "休息放松"),
                                                         QT_TRANSLATE_NOOP("tolvane::ui::CategoryTitle", "强迫工作"),
                                                         QT_TRANSLATE_NOOP("tolvane::ui::CategoryTitle", "无效工作")};

}  // namespace

QString categoryTitle(std::string_view stored) {
    const std::string name(stored);
    return QCoreApplication::translate(kContext, name.c_str());
}

}  // namespace tolvane::ui
