#pragma once

#include <QString>

namespace tolvane::language {

// The compiled translation of the core's texts (the command line's and the
// model's) into a language, as a Qt resource of tolvane_core_translations:
// ":/translations/tolvane_core_en.qm" for "en". Load it into a QTranslator.
QString coreTranslationFile(const char* languageCode);

}  // namespace tolvane::language
