/*
 * Keeps the QTranslators it installs in a static list, so they outlive install and can be taken
 * away later. install always removes first, so repeated calls never stack translations. The core's
 * texts reach Qt's translators through translateWithQt.
 */
#include "app/Translators.h"

#include <QCoreApplication>
#include <QFile>
#include <QTranslator>
#include <memory>
#include <vector>

#include "platform/Log.h"

namespace tolvane::app::translators {

namespace {

const QString kWindowTranslation = QStringLiteral(":/translations/tolvane_window_en.qm");
// Built into the program with the core's translation; a build without it
// still shows the window in English.
const QString kCoreTranslation = QStringLiteral(":/translations/tolvane_core_en.qm");

std::vector<std::unique_ptr<QTranslator>>& installed() {
    // Owns every installed translator; QCoreApplication holds only pointers to them.
    static std::vector<std::unique_ptr<QTranslator>> translators;
    return translators;
}

std::string translateWithQt(const char* context, const char* source, int n) {
    // n goes to Qt as the count that picks a plural form.
    return QCoreApplication::translate(context, source, nullptr, n).toStdString();
}

bool load(const QString& file) {
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(file)) {
        platform::log("the translation " + file.toStdString() + " could not be loaded; its texts stay Chinese");
        return false;
    }
    QCoreApplication::installTranslator(translator.get());
    // Kept only after a successful load; a translator that failed is destroyed on return.
    installed().push_back(std::move(translator));
    return true;
}

}  // namespace

bool install(platform::Language language) {
    remove();
    if (language == platform::Language::Chinese) return true;
    bool loaded = load(kWindowTranslation);
    // load runs before the &&, so the core file loads whatever came before. A missing core file
    // leaves the answer alone; one that fails to load makes it false.
    if (QFile::exists(kCoreTranslation)) loaded = load(kCoreTranslation) && loaded;
    // The core is pointed at Qt even when a load failed; texts with no translation come back as
    // their source.
    platform::installTranslator(translateWithQt);
    return loaded;
}

void remove() {
    // The core is detached first, before the translators it calls through are removed.
    platform::installTranslator(nullptr);
    for (const auto& translator : installed()) QCoreApplication::removeTranslator(translator.get());
    installed().clear();
}

}  // namespace tolvane::app::translators
