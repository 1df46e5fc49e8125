// The shared module the command line loads for a language other than Chinese:
// Qt's translator over the core's compiled translations, behind one C function.

#include <QByteArray>
#include <QString>
#include <QTranslator>

#include "language/CoreTranslations.h"
#include "platform/LanguageModule.h"

namespace {

QTranslator* loaded = nullptr;

const char* lookUp(const char* context, const char* source, int n) {
    thread_local QByteArray text;
    const QString translated = loaded->translate(context, source, nullptr, n);
    if (translated.isEmpty()) return source;
    text = translated.toUtf8();
    return text.constData();
}

}  // namespace

extern "C" __attribute__((visibility("default"))) tolvane::platform::LanguageModule::Lookup tolvane_language_lookup(
    const char* languageCode) {
    // Kept to the end of the process: texts are looked up until the last line
    // is written, and no QCoreApplication is there to own it.
    static QTranslator* translator = new QTranslator;
    if (!translator->load(tolvane::language::coreTranslationFile(languageCode))) return nullptr;
    loaded = translator;
    return lookUp;
}
