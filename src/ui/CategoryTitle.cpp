#include "ui/CategoryTitle.h"

#include <QCoreApplication>
#include <string>

namespace tolvane::ui {

QString categoryTitle(std::string_view stored) {
    // The shown names belong to the core's translation, which the window loads
    // beside its own, so the window and the command line name a category alike.
    // A text that names no category has no entry and comes back as stored.
    const std::string name(stored);
    return QCoreApplication::translate("tolvane::model::categoryNames", name.c_str());
}

}  // namespace tolvane::ui
