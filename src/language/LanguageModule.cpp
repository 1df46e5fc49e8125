// The shared module the command line loads for a language other than Chinese:
// Qt's translator over the core's compiled translations, behind one C function.

#include <QString>
#include <QTranslator>

#include "language/CoreTranslations.h"
#include "platform/LanguageModule.h"

namespace {

QTranslator* loaded = nullptr;

std::string translateWithQt(const char* context, const char* source, int n) {
    const QString text = loaded->translate(context, source, nullptr, n);
    return text.isEmpty() ? std::string(source) : text.toStdString();
}

}  // namespace

extern "C" __attribute__((visibility("default"))) tolvane::platform::Translator tolvane_language_translator(
    const char* languageCode) {
    // Kept to the end of the process: texts are looked up until the last line
    // is written, and no QCoreApplication is there to own it.
    static QTranslator* translator = new QTranslator;
    if (!translator->load(tolvane::language::coreTranslationFile(languageCode))) return nullptr;
    loaded = translator;
    return translateWithQt;
}
