/*
 * Checks that the command line shows English or Chinese texts as TOLVANE_LANG or the locale
 * chooses, while stored data, JSON and exports stay the same in both. The Language fixture seeds a
 * test home through the program itself, run in Chinese, and each test then runs commands in one
 * language and searches the output for Han characters, expected English phrases or stored Chinese
 * category names. DamagedModule copies the program and its language module into one folder and
 * reads the module's ELF program headers to find its loadable and dynamic segments. Each case then
 * damages the module at a chosen offset and spawns the copy directly.
 */
#include <elf.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "support/EnvironmentScope.h"
#include "support/ProgramRun.h"
#include "support/TestHome.h"

namespace tolvane::cli {
namespace {

namespace fs = std::filesystem;
using testsupport::EnvironmentScope;
using Outcome = testsupport::ProgramOutcome;

// The first Han (or CJK punctuation) character of a UTF-8 text, or "".
std::string firstHan(std::string_view text) {
    // Decodes UTF-8 by hand, one character per step, and stops at the first code point in the CJK
    // ranges below.
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte gives the length: below 0x80 is one byte, top bits 110 two, 1110 three,
        // anything else four. For "高" (E9 AB 98), 0xE9 >> 4 is 14, so three.
        const std::size_t length = lead < 0x80 ? 1 : lead >> 5 == 6 ? 2 : lead >> 4 == 14 ? 3 : 4;
        // The mask keeps the lead's payload bits: for length 3 it is 0x7F >> 3 = 0x0F, so 0xE9
        // gives 0x9. Each continuation byte then adds six bits: 0x9 → 0x26B → 0x9AD8.
        char32_t code = length == 1 ? lead : lead & (0x7F >> length);
        // The size bound stops at a sequence cut short at the end of the text, leaving a partial
        // code rather than reading past it.
        for (std::size_t k = 1; k < length && i + k < text.size(); ++k)
            code = code << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        // CJK radicals through unified ideographs (which includes CJK punctuation), compatibility
        // ideographs, and halfwidth/fullwidth forms.
        if ((code >= 0x2E80 && code <= 0x9FFF) || (code >= 0xF900 && code <= 0xFAFF) ||
            (code >= 0xFF00 && code <= 0xFFEF))
            return std::string(text.substr(i, length));
        // Steps by the decoded length even when the sequence was truncated; the loop condition
        // then ends it.
        i += length;
    }
    return {};
}

// The command line in a home whose records have English names, in either language.
class Language : public ::testing::Test {
protected:
    // Seeds one record per day from 4 to 8 May 2026, each in a different category, and two goals.
    // Marking goal 2 done leaves one open goal (June) and one done goal (July) for the goal
    // listings.
    Language() {
        for (const auto& words : std::vector<std::vector<std::string>>{
                 {"record", "2026-05-04", "9:00", "10:30", "Reading", "高效工作", "--actor", "Wang"},
                 {"record", "2026-05-05", "7:00", "8:00", "Games", "尽情娱乐"},
                 {"record", "2026-05-06", "23:30", "24:00", "Nap", "休息放松"},
                 {"record", "2026-05-07", "12:00", "13:00", "Forms", "强迫工作"},
                 {"record", "2026-05-08", "14:00", "15:00", "Scrolling", "无效工作"},
                 {"goal", "add", "2026-06-01", "Run 10 km"},
                 {"goal", "add", "2026-07-01", "Swim"},
                 {"goal", "done", "2"}}) {
            // Run in Chinese, since the categories are given by their Chinese names. EXPECT rather
            // than ASSERT lets the remaining seeds run after one fails.
            const Outcome made = run(words, "zh");
            EXPECT_EQ(made.status, 0) << words.front() << ": " << made.err;
        }
    }

    // Sets TOLVANE_LANG for this one call. The locale test passes nullptr here for its cases that
    // set no TOLVANE_LANG.
    Outcome run(std::vector<std::string> words, const char* language) {
        EnvironmentScope chosen{{"TOLVANE_LANG", language}};
        return testsupport::runProgram(std::move(words), home.root() / "run");
    }

    testsupport::TestHome home;
    // A fixed TZ makes local times predictable: the Timewarrior interval at 01:00Z falls at 9:00
    // on 14 May in Asia/Shanghai.
    EnvironmentScope environment{
        {"TZ", "Asia/Shanghai"}, {"DISPLAY", nullptr}, {"WAYLAND_DISPLAY", nullptr}, {"QT_QPA_PLATFORM", nullptr}};
};

// The user's own words in the seeds are all English, so any Han character in the output must come
// from an untranslated program text.
TEST_F(Language, EnglishShowsNoChineseBesideTheUsersOwnWords) {
    struct Case {
        std::vector<std::string> words;
        int status;
        const char* english;  // a text of the translation that must show: it really was loaded
    };
    // The cases share one home and run in order. The last four depend on that order: stop fails
    // while nothing runs, start at 0:00, stop at 0:00 gives 0 minutes and 0 slots, and status then
    // reports nothing running. Rejected input is expected to exit 1, and a bad date, unknown
    // command or unknown import category to exit 2.
    const Case cases[] = {
        {{"help"}, 0, "CATEGORY: \"Productive work\", \"Enjoyment\""},
        {{"day", "2026-05-04"}, 0, "Reading                 Productive work"},
        {{"day", "2026-05-05"}, 0, "Free"},
        {{"stats"}, 0, "Enjoyment"},
        {{"week", "2026-05-04"}, 0, "Mon 4 May"},
        {{"month", "2026-05"}, 0, "P Productive work  W Wasted work  R Rest  E Enjoyment  F Forced work  · Free"},
        {{"stats"}, 0, "Forced work"},
        {{"report", "2026-05-04", "2026-05-10", "--by", "name"}, 0, "Recorded"},
        {{"goals"}, 0, "before 1 Jun 2026"},
        {{"goals", "done"}, 0, "before 1 Jul 2026"},
        {{"record", "2026-05-04", "9:00", "10:00", "  ", "Rest"}, 1, "Please enter a name for the event!"},
        {{"record", "2026-05-04", "9:00", "10:00", "Tea", "Cooking"}, 1, "There is no category “Cooking”"},
        {{"record", "2026-05-04", "10:00", "9:00", "Tea", "Rest"}, 1, "The start must be before the end"},
        {{"goal", "done", "99"}, 1, "There is no such goal"},
        {{"goal", "add", "2026-06-01", ""}, 1, "Please enter your goal"},
        {{"day", "2026-02-30"}, 2, "is not a date"},
        {{"fly"}, 2, "unknown command 'fly'"},
        {{"import", "--timewarrior", "-", "--category", "Nothing"}, 2, "Productive work, Enjoyment"},
        {{"stop"}, 1, "Nothing is running"},
        {{"start", "Tea", "Rest", "--at", "0:00"}, 0, "started Tea (Rest) at 0:00"},
        {{"status"}, 0, "Tea (Rest) running since 0:00"},
        {{"stop", "--at", "0:00"}, 0, "stopped Tea (Rest): 0:00 - 0:00 (0 min), 0 slots recorded"},
        {{"status"}, 0, "nothing is running"},
    };
    for (const Case& c : cases) {
        const Outcome outcome = run(c.words, "en");
        // Both streams are joined, so a Han character in an error message fails the case as well.
        const std::string shown = outcome.out + outcome.err;
        EXPECT_EQ(outcome.status, c.status) << c.words.front() << ": " << shown;
        EXPECT_EQ(firstHan(shown), "") << c.words.front() << ":\n" << shown;
        EXPECT_NE(shown.find(c.english), std::string::npos) << c.words.front() << ":\n" << shown;
    }
}

TEST_F(Language, ACategoryTypedInEnglishIsStoredByItsChineseName) {
    // The English name, the same name in other letter case, and the Chinese name must all be
    // accepted. The loop records the same half hour three times and expects each attempt to
    // succeed.
    for (const char* typed : {"Productive work", "productive WORK", "高效工作"}) {
        const Outcome recorded = run({"record", "2026-05-11", "9:00", "9:30", "Mail", typed}, "en");
        ASSERT_EQ(recorded.status, 0) << typed << ": " << recorded.err;
        EXPECT_NE(recorded.out.find("(Productive work)"), std::string::npos) << recorded.out;
        // Reading the day back as Chinese JSON shows what was stored: the Chinese category, with
        // no English name leaked into the data.
        const Outcome day = run({"day", "2026-05-11", "--json"}, "zh");
        EXPECT_NE(day.out.find("\"category\":\"高效工作\""), std::string::npos) << typed << ": " << day.out;
        EXPECT_EQ(day.out.find("Productive"), std::string::npos) << day.out;
    }
}

// An import takes a category by its English name as `record` does, and
// names an untagged Timewarrior interval in the language in use.
TEST_F(Language, AnImportTakesEnglishCategoryNamesAndNamesInEnglish) {
    const fs::path json = home.root() / "english.json", csv = home.root() / "english.csv", timew = home.root() / "timew.json";
    std::ofstream(json) << "[{\"start\":\"2026-05-12T09:00:00+08:00\",\"end\":\"2026-05-12T10:00:00+08:00\","
                           "\"category\":\"Productive work\",\"name\":\"Mail\"}]";
    // The CSV uses CRLF line ends and a mixed-case English category, so both must be handled on
    // import.
    std::ofstream(csv) << "start,end,category,name\r\n2026-05-13T09:00:00+08:00,2026-05-13T09:30:00+08:00,productive WORK,Mail\r\n";
    // An interval with no tags: 01:00Z to 01:30Z is 9:00 to 9:30 on 14 May in Asia/Shanghai, which
    // is why the day checked is 2026-05-14.
    std::ofstream(timew) << "[\n{\"id\":1,\"start\":\"20260514T010000Z\",\"end\":\"20260514T013000Z\"}\n]\n";
    for (const auto& [words, day] : std::vector<std::pair<std::vector<std::string>, std::string>>{
             {{"import", json.string()}, "2026-05-12"},
             {{"import", csv.string()}, "2026-05-13"},
             {{"import", "--timewarrior", timew.string(), "--category", "Rest"}, "2026-05-14"}}) {
        const Outcome imported = run(words, "en");
        ASSERT_EQ(imported.status, 0) << words[1] << ": " << imported.err;
        EXPECT_EQ(firstHan(imported.out + imported.err), "") << imported.out << imported.err;
        const Outcome stored = run({"day", day, "--json"}, "zh");
        EXPECT_EQ(stored.out.find("Productive"), std::string::npos) << stored.out;
        // Only the Timewarrior case has more than two words; it expects Rest (休息放松) and the name
        // given to an untagged interval under English.
        const bool timewarrior = words.size() > 2;
        EXPECT_NE(stored.out.find(timewarrior ? "\"category\":\"休息放松\"" : "\"category\":\"高效工作\""),
                  std::string::npos)
            << stored.out;
        EXPECT_NE(stored.out.find(timewarrior ? "\"name\":\"untagged\"" : "\"name\":\"Mail\""), std::string::npos)
            << stored.out;
    }
}

TEST_F(Language, JsonIsTheSameInEitherLanguage) {
    // Every machine-readable output must match byte for byte between the two languages, and must
    // not be empty.
    const std::vector<std::vector<std::string>> commands = {
        {"day", "2026-05-04", "--json"},
        {"week", "2026-05-04", "--json"},
        {"stats", "--json"},
        {"month", "2026-05", "--json"},
        {"stats", "--json"},
        {"goals", "open", "--json"},
        {"goals", "done", "--json"},
        {"export"},
        {"export", "--format", "csv"},
        {"report", "2026-05-04", "2026-05-10", "--by", "name", "--json"},
    };
    for (const auto& words : commands) {
        const Outcome chinese = run(words, "zh");
        const Outcome english = run(words, "en");
        ASSERT_EQ(chinese.status, 0) << words.front() << ": " << chinese.err;
        EXPECT_FALSE(chinese.out.empty()) << words.front();
        EXPECT_EQ(english.out, chinese.out) << words.front();
    }
}

TEST_F(Language, DatesAndWeekdaysFollowTheLanguage) {
    const Outcome chinese = run({"week", "2026-05-04"}, "zh");
    const Outcome english = run({"week", "2026-05-04"}, "en");
    // Chinese writes MM-DD then the weekday; English writes weekday, day without a leading zero,
    // then month.
    EXPECT_NE(chinese.out.find("05-04 周一"), std::string::npos) << chinese.out;
    EXPECT_NE(chinese.out.find("05-10 周日"), std::string::npos) << chinese.out;
    EXPECT_NE(english.out.find("Mon 4 May"), std::string::npos) << english.out;
    EXPECT_NE(english.out.find("Sun 10 May"), std::string::npos) << english.out;
    EXPECT_NE(run({"goals"}, "zh").out.find("2026年06月01日前"), std::string::npos);
}

// The longest deadline English writes has its whole year, and the text follows after a blank.
TEST_F(Language, AGoalsDeadlineIsNeverCut) {
    // 10 Dec has a two-digit day, so this is the longest form English writes for a deadline, with
    // the full year.
    ASSERT_EQ(run({"goal", "add", "2026-12-10", "Read the whole of it"}, "zh").status, 0);
    const Outcome english = run({"goals"}, "en");
    EXPECT_NE(english.out.find("before 10 Dec 2026  Read the whole of it"), std::string::npos) << english.out;
    // An ellipsis would mean the deadline column was shortened.
    EXPECT_EQ(english.out.find("…"), std::string::npos) << english.out;
    const Outcome chinese = run({"goals"}, "zh");
    EXPECT_NE(chinese.out.find("2026年12月10日前  Read the whole of it"), std::string::npos) << chinese.out;
}

TEST_F(Language, TheLocaleChoosesTheLanguageUnlessTolvaneLangDoes) {
    struct Case {
        const char* tolvaneLang;
        const char* lang;
        const char* free;
    };
    // LANG alone picks English only for an English locale; the C locale falls back to Chinese.
    // TOLVANE_LANG overrides LANG in both directions.
    const Case cases[] = {
        {nullptr, "en_GB.UTF-8", "Free"},
        {nullptr, "zh_CN.UTF-8", "暂无状态"},
        {nullptr, "C", "暂无状态"},
        {"zh", "en_US.UTF-8", "暂无状态"},
        {"en", "C", "Free"},
    };
    for (const Case& c : cases) {
        // LANGUAGE, LC_ALL and LC_MESSAGES are cleared because, in the usual locale lookup, they
        // take precedence over LANG.
        EnvironmentScope locale{{"LANGUAGE", nullptr}, {"LC_ALL", nullptr}, {"LC_MESSAGES", nullptr}, {"LANG", c.lang}};
        const Outcome day = run({"day", "2026-05-05"}, c.tolvaneLang);
        EXPECT_NE(day.out.find(c.free), std::string::npos) << (c.tolvaneLang ? c.tolvaneLang : "-") << " " << c.lang;
    }
}

// A copy of the program beside a copy of its language module, for the
// module to be damaged as a disk or a cut-short copy would.
class DamagedModule : public Language {
protected:
    DamagedModule() {
        // The first day shown seeds the chart file, which the log would mention.
        EXPECT_EQ(run({"day", "2026-05-04"}, "zh").status, 0);
        fs::create_directories(folder);
        fs::copy_file(TOLVANE_EXECUTABLE, program);
        // The module is expected to sit beside the built executable and is copied to sit beside
        // the program's copy.
        fs::copy_file(fs::path(TOLVANE_EXECUTABLE).parent_path() / "libtolvane-language.so", module);
        // Kept untouched so that every case builds its damaged bytes from the same original.
        original = testsupport::slurp(module);
        // Where the loader maps from: the header, then each loadable segment.
        Elf64_Ehdr header{};
        // Reads the file as a 64-bit ELF header; e_phoff and e_phnum locate the program header
        // table.
        std::memcpy(&header, original.data(), sizeof header);
        for (int i = 0; i < header.e_phnum; ++i) {
            Elf64_Phdr segment{};
            // Entries are read at sizeof(Elf64_Phdr) apart, starting at e_phoff.
            std::memcpy(&segment, original.data() + header.e_phoff + i * sizeof segment, sizeof segment);
            // Every PT_LOAD segment is kept; for PT_DYNAMIC, the last one found wins.
            if (segment.p_type == PT_LOAD) loadable.push_back(segment);
            if (segment.p_type == PT_DYNAMIC) dynamic = segment;
        }
    }

    void damage(const std::string& bytes) { std::ofstream(module, std::ios::binary | std::ios::trunc) << bytes; }
    std::string flipped(std::uint64_t at) const {
        std::string bytes = original;
        // Bitwise NOT changes every bit of the byte, so the flipped byte always differs from the
        // original.
        bytes[at] = static_cast<char>(~bytes[at]);
        return bytes;
    }

    // Spawns the copied program directly, so the module that gets loaded is the damaged one in the
    // copy's folder. Standard input comes from /dev/null, and both output streams go to files that
    // are read back afterwards.
    Outcome runCopy(std::vector<std::string> words) {
        EnvironmentScope english{{"TOLVANE_LANG", "en"}, {"TOLVANE_LOG", nullptr}};
        words.insert(words.begin(), program.string());
        std::vector<char*> argv;
        // std::string::data() gives a non-const char* here, as posix_spawn's argv requires.
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        const fs::path out = folder / "stdout", err = folder / "stderr";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        pid_t pid = -1;
        Outcome outcome;
        if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
            int status = 0;
            ::waitpid(pid, &status, 0);
            // A death by signal maps to 128 plus the signal number, as shells report it: SIGSEGV
            // (11) gives 139, which fails the status-0 check below.
            outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        posix_spawn_file_actions_destroy(&actions);
        outcome.out = testsupport::slurp(out);
        outcome.err = testsupport::slurp(err);
        return outcome;
    }

    const fs::path folder = home.root() / "bin";
    const fs::path program = folder / "tolvane";
    const fs::path module = folder / "libtolvane-language.so";
    std::string original;
    std::vector<Elf64_Phdr> loadable;
    Elf64_Phdr dynamic{};
};

// A module cut short or with bytes changed where the loader maps it would
// crash every English command; it is not loaded, and the texts stay Chinese
// with one line on standard error. Damage the loader never reads is no harm.
TEST_F(DamagedModule, IsNotLoadedAndTheTextsStayChinese) {
    // At least two loadable segments are needed, so that the last segment, the code segment and
    // the first page are distinct places to damage.
    ASSERT_GE(loadable.size(), 2u);
    const Elf64_Phdr& last = loadable.back();
    // Takes the last executable segment, falling back to the first loadable one.
    Elf64_Phdr code = loadable.front();
    for (const Elf64_Phdr& segment : loadable)
        if (segment.p_flags & PF_X) code = segment;
    std::uint64_t loadedEnd = 0;
    // The furthest file offset any loadable segment maps; bytes past it are never read by the
    // loader.
    for (const Elf64_Phdr& segment : loadable) loadedEnd = std::max(loadedEnd, segment.p_offset + segment.p_filesz);
    const struct {
        const char* name;
        std::string bytes;
        bool loads;
    } cases[] = {
        {"intact", original, true},
        {"cut inside its last segment", original.substr(0, last.p_offset + last.p_filesz / 2), false},
        {"cut after its first page", original.substr(0, 4096), false},
        {"a byte of code flipped", flipped(code.p_offset + code.p_filesz / 2), false},
        {"a byte of its dynamic section flipped", flipped(dynamic.p_offset + 8), false},
        {"a byte of its header flipped", flipped(EI_CLASS), false},
        // Debug information and section names: the loader never maps them.
        {"a byte past what is loaded flipped", original.size() > loadedEnd ? flipped(original.size() - 1) : original,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        damage(c.bytes);
        const Outcome r = runCopy({"day", "2026-05-04"});
        // Every case, damaged or not, must exit 0, so a bad module may never crash the command.
        EXPECT_EQ(r.status, 0) << r.err;
        if (c.loads) {
            EXPECT_NE(r.out.find("Free"), std::string::npos) << r.out;
            EXPECT_EQ(r.err, "");
        } else {
            EXPECT_NE(r.out.find("暂无状态"), std::string::npos) << r.out;
            // Exactly one newline means exactly one line on standard error.
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
            // rfind with position 0 succeeds only at offset 0, so this is a starts-with check on
            // the message.
            EXPECT_EQ(r.err.rfind("tolvane: the translation could not be loaded; the texts stay in Chinese: " +
                                      module.string() + " is damaged",
                                  0),
                      0u)
                << r.err;
        }
    }
}

}  // namespace
}  // namespace tolvane::cli
