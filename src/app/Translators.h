#pragma once

#include "platform/Translation.h"

// The translations the window loads for its language. The Chinese texts are
// the source texts: Chinese loads nothing. English loads the window's
// translation and, where the program carries one, the core's, and points the
// core's texts (categories, dates, messages of the record) at them too.
namespace tolvane::app::translators {

// Installs the translations of `language` into the running application,
// replacing those installed before. Answers false when a translation the
// language needs could not be loaded (the texts then stay Chinese).
bool install(platform::Language language);

// Takes every installed translation away again: the source texts show.
void remove();

}  // namespace tolvane::app::translators
