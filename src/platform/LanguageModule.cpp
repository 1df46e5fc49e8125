#include "platform/LanguageModule.h"

#include <dlfcn.h>

#include "platform/Log.h"

namespace tolvane::platform::LanguageModule {

namespace fs = std::filesystem;

namespace {

Lookup moduleLookup = nullptr;

std::string throughModule(const char* context, const char* source, int n) {
    const char* text = moduleLookup(context, source, n);
    return text ? std::string(text) : std::string(source);
}

}  // namespace

fs::path locate() {
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (error) return {};
    for (const fs::path& folder :
         {program.parent_path(),
          (program.parent_path() / TOLVANE_INSTALLED_LANGUAGE_FROM_PROGRAM).lexically_normal()}) {
        const fs::path module = folder / kFileName;
        if (fs::is_regular_file(module, error)) return module;
    }
    return {};
}

bool use(Language language, std::string& error) {
    if (language == Language::Chinese) return true;
    const fs::path module = locate();
    if (module.empty()) {
        error = std::string(kFileName) + " is not installed beside the program";
        return false;
    }
    // Never closed: the translator lives in the module for the rest of the run.
    void* handle = ::dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        error = ::dlerror();
        return false;
    }
    const auto entry = reinterpret_cast<EntryPoint>(::dlsym(handle, kEntryPoint));
    if (!entry) {
        error = module.string() + " has no " + kEntryPoint;
        return false;
    }
    const Lookup lookup = entry(languageCode(language));
    if (!lookup) {
        error = module.string() + " has no translation for \"" + languageCode(language) + "\"";
        return false;
    }
    moduleLookup = lookup;
    installTranslator(throughModule);
    return true;
}

void useLanguageOfEnvironment() {
    if (std::string error; !use(languageOfEnvironment(), error))
        log("the translation could not be loaded; the texts stay in Chinese: " + error);
}

}  // namespace tolvane::platform::LanguageModule
