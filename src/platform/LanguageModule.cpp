/*
 * Finds the translation module, checks it against a digest of the bytes the loader would map,
 * loads it and installs its lookup as the translator. use() runs the steps in order: locate(), a
 * digest through one open descriptor, dlopen of that descriptor through /proc/self/fd, the
 * exported entry point, and the lookup for the language. The lookup is kept in moduleLookup, which
 * throughModule reads, so it is set before the translator is installed.
 */
#include "platform/LanguageModule.h"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/Log.h"

namespace tolvane::platform::LanguageModule {

namespace fs = std::filesystem;

namespace {

Lookup moduleLookup = nullptr;

// The module's answer is copied at once because it stays valid only until this thread's next
// lookup. A null answer falls back to the source text.
std::string throughModule(const char* context, const char* source, int n) {
    const char* text = moduleLookup(context, source, n);
    return text ? std::string(text) : std::string(source);
}

// 64-bit FNV-1a: damage, not an adversary, is what the digest finds.
class Digest {
public:
    void add(const void* bytes, std::size_t size) {
        const auto* p = static_cast<const unsigned char*>(bytes);
        // These are the offset basis and prime of 64-bit FNV-1a: each byte is XOR-ed in, then the
        // value is multiplied.
        for (std::size_t i = 0; i < size; ++i) value_ = (value_ ^ p[i]) * 0x100000001b3u;
    }
    std::uint64_t value() const { return value_; }

private:
    std::uint64_t value_ = 0xcbf29ce484222325u;
};

bool readAt(int fd, void* into, std::size_t size, std::uint64_t offset) {
    auto* p = static_cast<char*>(into);
    // pread may return fewer bytes than asked, so the loop goes on from where it stopped. A return
    // of 0 at the end of the file, or -1 on error, answers false, so a file cut short fails.
    while (size > 0) {
        const ssize_t got = ::pread(fd, p, size, static_cast<off_t>(offset));
        if (got <= 0) return false;
        p += got;
        size -= static_cast<std::size_t>(got);
        offset += static_cast<std::uint64_t>(got);
    }
    return true;
}

std::optional<std::uint64_t> digestOf(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    const auto fileSize = static_cast<std::uint64_t>(info.st_size);
    Elf64_Ehdr header{};
    if (!readAt(fd, &header, sizeof header, 0)) return std::nullopt;
    // Accepts only 64-bit ELF shared objects whose program header table has entries of the
    // expected size and lies wholly in the file. The bound is checked as a subtraction after
    // e_phoff <= fileSize, so it cannot overflow.
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64 ||
        header.e_type != ET_DYN || header.e_phentsize != sizeof(Elf64_Phdr) || header.e_phnum == 0 ||
        header.e_phoff > fileSize || header.e_phnum * sizeof(Elf64_Phdr) > fileSize - header.e_phoff)
        return std::nullopt;
    std::vector<Elf64_Phdr> segments(header.e_phnum);
    if (!readAt(fd, segments.data(), segments.size() * sizeof(Elf64_Phdr), header.e_phoff)) return std::nullopt;
    Digest digest;
    // The headers are part of the digest, so a changed segment layout changes it too.
    digest.add(&header, sizeof header);
    digest.add(segments.data(), segments.size() * sizeof(Elf64_Phdr));
    std::vector<char> buffer(1 << 16);
    bool loadable = false;
    for (const Elf64_Phdr& segment : segments) {
        if (segment.p_type != PT_LOAD) continue;
        loadable = true;
        // A loadable segment's file bytes must lie wholly in the file. Only p_filesz bytes are
        // digested, read 64 KiB at a time.
        if (segment.p_offset > fileSize || segment.p_filesz > fileSize - segment.p_offset) return std::nullopt;
        for (std::uint64_t done = 0; done < segment.p_filesz;) {
            const std::size_t size = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), segment.p_filesz - done));
            if (!readAt(fd, buffer.data(), size, segment.p_offset + done)) return std::nullopt;
            digest.add(buffer.data(), size);
            done += size;
        }
    }
    // A file with no loadable segment has nothing the loader would map, so it has no digest.
    if (!loadable) return std::nullopt;
    return digest.value();
}

}  // namespace

std::optional<std::uint64_t> loadedBytesDigest(const fs::path& module) {
    const int fd = ::open(module.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    const auto digest = digestOf(fd);
    ::close(fd);
    return digest;
}

fs::path locate() {
    std::error_code error;
    // The program's own path comes from /proc/self/exe. The folder beside it is tried before the
    // install folder, and the first regular file named kFileName wins.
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

bool use(Language language, std::optional<std::uint64_t> expectedDigest, std::string& error) {
    // The source texts are Chinese, so nothing is loaded.
    if (language == Language::Chinese) return true;
    const fs::path module = locate();
    if (module.empty()) {
        error = std::string(kFileName) + " is not installed beside the program";
        return false;
    }
    if (!expectedDigest) {
        error = "this program does not know which " + std::string(kFileName) + " belongs to it";
        return false;
    }
    // Checked and loaded through one open file, so that what is loaded is
    // what was checked, even if the file is replaced meanwhile.
    const int fd = ::open(module.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = module.string() + " cannot be opened (" + std::strerror(errno) + ")";
        return false;
    }
    const std::optional<std::uint64_t> digest = digestOf(fd);
    // A missing digest compares unequal to the expected one, so a file that could not be digested
    // is refused too. The message tells the two cases apart.
    if (digest != expectedDigest) {
        ::close(fd);
        error = module.string() + (digest ? " is damaged, or from another build of the program"
                                          : " is damaged (cut short, or no module for this machine)");
        return false;
    }
    // Never closed: the translator lives in the module for the rest of the run.
    void* handle = ::dlopen(("/proc/self/fd/" + std::to_string(fd)).c_str(), RTLD_NOW | RTLD_LOCAL);
    ::close(fd);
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

void useLanguageOfEnvironment(std::optional<std::uint64_t> expectedDigest) {
    // error lives only inside the if. On a failure, the reason is logged and the source texts
    // stay.
    if (std::string error; !use(languageOfEnvironment(), expectedDigest, error))
        log("the translation could not be loaded; the texts stay in Chinese: " + error);
}

}  // namespace tolvane::platform::LanguageModule
