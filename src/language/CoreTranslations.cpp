/*
 * Builds the path of a language's compiled core translation inside the Qt resources.
 */
#include "language/CoreTranslations.h"

namespace tolvane::language {

QString coreTranslationFile(const char* languageCode) {
    return QStringLiteral(":/translations/tolvane_core_%1.qm").arg(QLatin1String(languageCode));
}

}  // namespace tolvane::language
