/*
 * Checks crash capture end to end. runChild spawns the crash_child program to die in a chosen way
 * under a temporary home. TallyCrashReporter::saveCrashInfo, called as at the next start, then
 * turns each report file into one error record in the pending-job file and deletes the file. Other
 * tests feed handcrafted report files, including cut-short and malformed ones, and pin the report
 * text built by listDescription, crashText and crashReport. The MachO helper builds Mach-O headers
 * in either byte order, so TLYBinaryImage::fromMachOHeader, cpuArch and uuidString can be checked
 * against known facts, malformed commands and short input.
 */
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "analytics/TLYBinaryImage.h"
#include "analytics/TLYUtil.h"
#include "analytics/TallyCrashReporter.h"
#include "analytics/TallyInternal.h"
#include "platform/CrashSignals.h"
#include "platform/Preferences.h"
#include "platform/PropertyList.h"
#include "support/ElfFile.h"
#include "support/TestHome.h"

// Handed to posix_spawn so the child inherits this process's environment and runs under the same
// test home.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using tolvane::analytics::TallyCrashReporter;
using tolvane::analytics::TallyInternal;
using tolvane::analytics::TLYUtil::appVersionString;
using tolvane::platform::CrashSignals;
using tolvane::platform::Preferences;
using tolvane::platform::Value;
using tolvane::platform::ValueArray;
using tolvane::platform::ValueMap;
using tolvane::testsupport::TestHome;
namespace TLYBinaryImage = tolvane::analytics::TLYBinaryImage;

// The session id the child is given; the error record must carry it.
constexpr const char* kSession = "0123456789ABCDEF0123456789ABCDEF";

// Runs crash_child with the arguments under the current home; its wait status.
int runChild(std::vector<std::string> arguments) {
    // CRASH_CHILD is both the program spawned and argv[0]. argv points into arguments, which must
    // outlive the spawn.
    arguments.insert(arguments.begin(), CRASH_CHILD);
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    // The child's crashes are expected: keep their core files and sanitizer
    // chatter out of the way.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int spawned = ::posix_spawn(&child, CRASH_CHILD, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    // Retries a wait interrupted by a signal. The result is the raw wait status, read with
    // WIFSIGNALED and the like.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    return status;
}

// Counts the report files waiting in the reporter's folder.
std::size_t crashFileCount() { return CrashSignals::reports(TallyCrashReporter::folder()).size(); }

// The error records in the pending-job file; any missing or mistyped level gives none.
ValueArray pendingErrors() {
    const auto file = tolvane::platform::PropertyList::read(TallyInternal::pendingJobFile());
    if (!file || !file->isMap()) return {};
    const Value* body = file->asMap().find("body");
    const Value* errors = body && body->isMap() ? body->asMap().find("error") : nullptr;
    return errors && errors->isArray() ? errors->asArray() : ValueArray();
}

// Answers "<missing>" for an absent or non-string value, so a missing field fails the comparison
// visibly.
std::string text(const ValueMap& map, std::string_view key) {
    const Value* value = map.find(key);
    return value && value->isString() ? value->asString() : std::string("<missing>");
}

// --- A child that crashes, then a start that records it -------------------------------

struct CrashCase {
    // The child's first argument, which also names the test.
    const char* how;
    int signal;          // the child must die by it
    const char* reason;  // first line of the report
    const char* function;
    bool faultFramesFirst;  // the stack starts in the function that faulted
};

class CrashCapture : public ::testing::TestWithParam<CrashCase> {};

TEST_P(CrashCapture, BecomesOneErrorRecordAtTheNextStart) {
    const CrashCase& c = GetParam();
    TestHome home;
    const int status = runChild({c.how, kSession});
    ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
    EXPECT_EQ(WTERMSIG(status), c.signal);
    ASSERT_EQ(crashFileCount(), 1u);

    // The next start.
    std::vector<std::string> debug;
    // The first call turns the one file into one record and hands the context to the debug
    // callback. The second finds nothing, so each file is taken once.
    EXPECT_EQ(TallyCrashReporter::saveCrashInfo([&](std::string_view line) { debug.emplace_back(line); }), 1u);
    EXPECT_EQ(crashFileCount(), 0u);
    EXPECT_EQ(TallyCrashReporter::saveCrashInfo(), 0u);

    const ValueArray errors = pendingErrors();
    ASSERT_EQ(errors.size(), 1u);
    ASSERT_TRUE(errors[0].isMap());
    const ValueMap& record = errors[0].asMap();
    EXPECT_EQ(text(record, "message_type"), "error");
    EXPECT_EQ(text(record, "session_id"), kSession);
    // Only the lengths of the date and time fields are checked: 10 and 8 characters.
    EXPECT_EQ(text(record, "date").size(), 10u);
    EXPECT_EQ(text(record, "time").size(), 8u);

    const std::string context = text(record, "context");
    ASSERT_EQ(debug, std::vector<std::string>{context});
    // The context is the reason line, a second line reading (null), then the stack as a
    // parenthesised list whose first frame is quoted, then the image facts after a blank line.
    EXPECT_TRUE(context.starts_with(std::string(c.reason) + "\n(null)\n(\n    \"")) << context;
    const std::size_t stackEnd = context.find("\n)\n\ndSYM UUID: ");
    ASSERT_NE(stackEnd, std::string::npos) << context;
    const std::string stack = context.substr(0, stackEnd);
    EXPECT_NE(stack.find(c.function), std::string::npos) << context;
    // firstFrame points at the list's opening, so a search from firstFrame + 3 starts inside the
    // first frame's line; the next newline ends that line, and the function must sit before it.
    if (c.faultFramesFirst) {
        const std::size_t firstFrame = stack.find("(\n    \"");
        EXPECT_NE(stack.find(c.function, firstFrame), std::string::npos);
        EXPECT_LT(stack.find(c.function, firstFrame), stack.find('\n', firstFrame + 3)) << context;
    }

    // The expected UUID comes from the child file's own build id, so the report names the binary
    // that crashed.
    const std::string uuid = TLYBinaryImage::uuidString(tolvane::testsupport::buildIdOfFile(CRASH_CHILD));
    // stackEnd + 3 skips "\n)\n", leaving facts to begin with the blank line's newline.
    const std::string facts = context.substr(stackEnd + 3);
    EXPECT_TRUE(facts.starts_with("\ndSYM UUID: " + uuid + "\nCPU Type: ")) << facts;
#if defined(__x86_64__)
    EXPECT_NE(facts.find("\nCPU Type: x86_64\n"), std::string::npos) << facts;
#endif
    EXPECT_NE(facts.find("\nSlide Address: 0x"), std::string::npos) << facts;
    EXPECT_NE(facts.find("\nBinary Image: crash_child\nBase Address: 0x"), std::string::npos) << facts;
    EXPECT_TRUE(facts.ends_with("\n"));

    // The version that crashed is still the one running: the session start
    // takes the record for upload and forgets the version.
    EXPECT_EQ(Preferences::standard().string("TLYAppVersion"), appVersionString());
    TallyInternal store;
    store.loadJobFromFileAndInstance();
    EXPECT_EQ(store.errors(), errors);
    EXPECT_FALSE(Preferences::standard().object("TLYAppVersion"));
}

// Each case's test is named by its how string. For SIGABRT, SIGPIPE and the exception, the
// function only has to appear somewhere in the stack.
INSTANTIATE_TEST_SUITE_P(
    EachCaughtSignalAndAnException, CrashCapture,
    ::testing::Values(CrashCase{"SIGSEGV", SIGSEGV, "Application received signal SIGSEGV", "crashBySegv", true},
                      CrashCase{"SIGBUS", SIGBUS, "Application received signal SIGBUS", "crashByBus", true},
                      CrashCase{"SIGFPE", SIGFPE, "Application received signal SIGFPE", "crashByFpe", true},
                      CrashCase{"SIGILL", SIGILL, "Application received signal SIGILL", "crashByIll", true},
                      CrashCase{"SIGABRT", SIGABRT, "Application received signal SIGABRT", "crashByAbort", false},
                      CrashCase{"SIGPIPE", SIGPIPE, "Application received signal SIGPIPE", "crashByPipe", false},
                      // Runs off the stack: the handler has its own.
                      CrashCase{"overflow", SIGSEGV, "Application received signal SIGSEGV", "crashByOverflow", true},
                      // The default terminate handler aborts after ours wrote the file.
                      CrashCase{"exception", SIGABRT, "the child gave up", "crashByException", false}),
    [](const ::testing::TestParamInfo<CrashCase>& info) { return std::string(info.param.how); });

// A child told it runs an older version still leaves a report that saveCrashInfo files, but
// loading under the current version drops the error.
TEST(CrashCapture, AnUpdatedApplicationDropsTheRecord) {
    TestHome home;
    const int status = runChild({"SIGSEGV", kSession, "0.0.1-before-the-update"});
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(TallyCrashReporter::saveCrashInfo(), 1u);
    EXPECT_EQ(pendingErrors().size(), 1u);
    EXPECT_EQ(Preferences::standard().string("TLYAppVersion"), "0.0.1-before-the-update");

    TallyInternal store;
    store.loadJobFromFileAndInstance();
    EXPECT_TRUE(store.errors().empty());
}

// A pending-job file already holding a launch keeps it when the crash record is added. Here the
// child is given an empty session.
TEST(CrashCapture, KeepsWhatThePendingJobFileHeld) {
    TestHome home;
    const ValueMap launch{{"date", "2024-05-01"}, {"time", "08:00:00"}};
    ASSERT_TRUE(tolvane::platform::PropertyList::write(
        TallyInternal::pendingJobFile(), Value(ValueMap{{"body", ValueMap{{"launch", ValueArray{launch}}}}})));
    ASSERT_TRUE(WIFSIGNALED(runChild({"SIGABRT", ""})));
    ASSERT_EQ(TallyCrashReporter::saveCrashInfo(), 1u);

    TallyInternal store;
    store.loadJobFromFileAndInstance();
    EXPECT_EQ(store.launches(), ValueArray{launch});
    ASSERT_EQ(store.errors().size(), 1u);
    // Crashed outside a session: the record carries none.
    EXPECT_FALSE(store.errors()[0].asMap().contains("session_id"));
}

// A normal exit and SIGTRAP, which is not caught, leave neither a report file nor a pending-job
// file.
TEST(CrashCapture, NothingIsLeftByARunThatEndsWellOrBySignalsNotCaught) {
    struct Case {
        const char* how;
        bool signalled;
        int signal;
    };
    const Case cases[] = {{"nothing", false, 0}, {"SIGTRAP", true, SIGTRAP}};
    for (const Case& c : cases) {
        TestHome home;
        const int status = runChild({c.how, kSession});
        if (c.signalled) {
            ASSERT_TRUE(WIFSIGNALED(status)) << c.how;
            EXPECT_EQ(WTERMSIG(status), c.signal);
        } else {
            ASSERT_TRUE(WIFEXITED(status)) << c.how;
            EXPECT_EQ(WEXITSTATUS(status), 0);
        }
        EXPECT_EQ(crashFileCount(), 0u) << c.how;
        EXPECT_EQ(TallyCrashReporter::saveCrashInfo(), 0u) << c.how;
        EXPECT_FALSE(fs::exists(TallyInternal::pendingJobFile())) << c.how;
    }
}

// --- Crash files the handler may leave --------------------------------------------------

std::string field(std::string_view name, std::string_view bytes) {
    // A length-prefixed field: name, space, byte count, newline, the bytes, newline. The count
    // lets a value hold newlines; field("type", "std::logic_error") begins "type 16\n".
    return std::string(name) + " " + std::to_string(bytes.size()) + "\n" + std::string(bytes) + "\n";
}

std::string noteWithFacts() {
    // A serialised property list holding the running version and the image facts that become the
    // report's closing lines.
    return *tolvane::platform::PropertyList::serialize(
        Value(ValueMap{{"version", appVersionString()},
                       {"error_support_info", ValueMap{{"image_name", "tolvane"},
                                                       {"image_base_address", "0x55550000"},
                                                       {"binary_slide_address", "0x00000000"},
                                                       {"binary_uuid", "00010203-0405-0607-0809-0A0B0C0D0E0F"},
                                                       {"cpu_arch", "x86_64"}}}}));
}

TEST(CrashCapture, CrashFilesAsTheHandlerMayLeaveThem) {
    // The file's first line and its time stamp, shared by every handcrafted case.
    const std::string head = "tolvane-crash 1\ntime 1714550400.250000\n";
    const std::string note = field("note", noteWithFacts());
    const std::string facts =
        "\n\ndSYM UUID: 00010203-0405-0607-0809-0A0B0C0D0E0F\nCPU Type: x86_64\nSlide Address: 0x00000000\n"
        "Binary Image: tolvane\nBase Address: 0x55550000\n";
    struct Case {
        const char* what;
        std::string bytes;
        std::size_t records;
        std::string context;
    };
    // A file cut inside the stack keeps only its complete frame lines, and one cut before the
    // stack still yields an empty list. A note that is cut short or lacks image facts yields no
    // record, only the debug line. An exception reports its type with an empty reason.
    const Case cases[] = {
        {"complete", head + "signal 11\n" + note + "frames\nframe one\nframe two\nend\n", 1,
         "Application received signal SIGSEGV\n(null)\n(\n    \"frame one\",\n    \"frame two\"\n)" + facts},
        {"an exception",
         head + "exception\n" + field("type", "std::logic_error") + field("reason", "") + note + "frames\nend\n", 1,
         "Uncaught exception of type std::logic_error\n(null)\n(\n)" + facts},
        {"cut short in the stack", head + "signal 7\n" + note + "frames\nframe one\nfra", 1,
         "Application received signal SIGBUS\n(null)\n(\n    \"frame one\"\n)" + facts},
        {"cut short before the stack", head + "signal 4\n" + note, 1,
         "Application received signal SIGILL\n(null)\n(\n)" + facts},
        {"cut short in the note", head + "signal 4\n" + note.substr(0, 40), 0, ""},
        {"without image facts", head + "signal 6\n" + field("note", "") + "frames\nend\n", 0, ""},
        {"not a crash file", "hello\n", 0, ""},
        {"empty", "", 0, ""},
    };
    for (const Case& c : cases) {
        TestHome home;
        ASSERT_TRUE(fs::create_directories(TallyCrashReporter::folder()));
        std::ofstream(TallyCrashReporter::folder() / "crash-1-2.report", std::ios::binary) << c.bytes;
        std::vector<std::string> debug;
        EXPECT_EQ(TallyCrashReporter::saveCrashInfo([&](std::string_view line) { debug.emplace_back(line); }),
                  c.records)
            << c.what;
        // The file is removed in every case, whether or not it became a record.
        EXPECT_EQ(crashFileCount(), 0u) << c.what;
        const ValueArray errors = pendingErrors();
        ASSERT_EQ(errors.size(), c.records) << c.what;
        if (c.records) {
            EXPECT_EQ(text(errors[0].asMap(), "context"), c.context) << c.what;
            // Handcrafted files carry no session, so their records have no session_id.
            EXPECT_FALSE(errors[0].asMap().contains("session_id")) << c.what;
        } else {
            EXPECT_EQ(debug, std::vector<std::string>{"Read binary image info failed!"}) << c.what;
        }
    }
}

// --- The report text -----------------------------------------------------------------------

TEST(CrashReport, TextAndFacts) {
    // An empty list is "(\n)". A bare word such as main stays unquoted, while text with spaces is
    // quoted, with its quotes and backslashes escaped.
    EXPECT_EQ(TallyCrashReporter::listDescription({}), "(\n)");
    EXPECT_EQ(TallyCrashReporter::listDescription({"main", "a \"quoted\" \\ frame"}),
              "(\n    main,\n    \"a \\\"quoted\\\" \\\\ frame\"\n)");
    EXPECT_EQ(TallyCrashReporter::crashText("why", std::string("0x1 0x2"), {"f"}), "why\n0x1 0x2\n(\n    f\n)");
    // Reasons are built for any signal, SIGTRAP included, even though it is not caught.
    EXPECT_EQ(TallyCrashReporter::signalReason(SIGPIPE), "Application received signal SIGPIPE");
    EXPECT_EQ(TallyCrashReporter::signalReason(SIGTRAP), "Application received signal SIGTRAP");

    struct Case {
        ValueMap facts;
        std::string expected;
    };
    // Missing facts print as (null). The slide address is taken from slide_address or, failing
    // that, from binary_slide_address.
    const Case cases[] = {
        {ValueMap{{"image_name", "Foo"},
                  {"image_base_address", "0x00001000"},
                  {"slide_address", "0x00004000"},
                  {"binary_uuid", "U"},
                  {"cpu_arch", "armv7s"}},
         "T\n\ndSYM UUID: U\nCPU Type: armv7s\nSlide Address: 0x00004000\nBinary Image: Foo\nBase Address: "
         "0x00001000\n"},
        // A 64-bit image records only its 64-bit address; the report still gives it.
        {ValueMap{{"binary_slide_address", "0x100000000"}, {"cpu_arch", "x86_64"}},
         "T\n\ndSYM UUID: (null)\nCPU Type: x86_64\nSlide Address: 0x100000000\nBinary Image: (null)\nBase Address: "
         "(null)\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(TallyCrashReporter::crashReport("T", c.facts), c.expected);
}

// --- Mach-O headers -------------------------------------------------------------------------

// Builds a Mach-O header with its load commands in either byte order.
class MachO {
public:
    // The header's words in order: magic, CPU type, subtype, file type, command count, command
    // size, flags, plus one reserved word for 64-bit, giving 28 or 32 bytes. bytes() patches in
    // the count; size and flags stay zero.
    MachO(bool is64, bool bigEndian, std::uint32_t cpuType, std::uint32_t cpuSubtype) : bigEndian_(bigEndian) {
        put32(is64 ? 0xfeedfacf : 0xfeedface);
        put32(cpuType);
        put32(cpuSubtype);
        put32(2);  // executable
        put32(0);  // command count, counted below
        put32(0);  // size of the commands
        put32(0);  // flags
        if (is64) put32(0);
    }
    MachO& segment32(std::string_view name, std::uint32_t address) {
        // Command 1, 56 bytes: 8 for cmd and size, 16 for the name, 4 for the address and 28 of
        // zero padding.
        command(1, 56);
        putName(name);
        put32(address);
        pad(56 - 28);
        return *this;
    }
    MachO& segment64(std::string_view name, std::uint64_t address) {
        // Command 25, 72 bytes: 8 of header, 16 of name, 8 of address and 40 of padding.
        command(25, 72);
        putName(name);
        put64(address);
        pad(72 - 32);
        return *this;
    }
    MachO& uuid(std::uint32_t size = 24) {
        // Command 27 with the bytes 0 to 15 as its UUID. A size other than 24 makes the reader
        // ignore it, as the case with 32 expects.
        command(27, size);
        for (std::uint8_t i = 0; i < 16; ++i) bytes_.push_back(i);
        pad(size - 24);
        return *this;
    }
    MachO& raw(std::uint32_t cmd, std::uint32_t size, std::size_t bodyBytes) {
        // The declared size is independent of the bytes written, so cases can declare sizes that
        // are zero, too small or too large.
        command(cmd, size);
        pad(bodyBytes);
        return *this;
    }
    MachO& count(std::uint32_t commands) {
        // Overrides the count the commands added, so a header can claim more commands than exist.
        commands_ = commands;
        return *this;
    }
    std::vector<std::uint8_t> bytes() const {
        std::vector<std::uint8_t> result = bytes_;
        // The count sits at offset 16, after magic, CPU type, subtype and file type, in the
        // header's byte order.
        for (int i = 0; i < 4; ++i)
            result[16 + i] = static_cast<std::uint8_t>(commands_ >> (bigEndian_ ? 8 * (3 - i) : 8 * i));
        return result;
    }

private:
    void put(std::uint64_t value, int width) {
        // Writes the most significant byte first when big-endian: 0xfeedface goes out as fe ed fa
        // ce, and little-endian as ce fa ed fe.
        for (int i = 0; i < width; ++i)
            bytes_.push_back(static_cast<std::uint8_t>(value >> (bigEndian_ ? 8 * (width - 1 - i) : 8 * i)));
    }
    void put32(std::uint32_t value) { put(value, 4); }
    void put64(std::uint64_t value) { put(value, 8); }
    void pad(std::size_t count) { bytes_.insert(bytes_.end(), count, 0); }
    void putName(std::string_view name) {
        bytes_.insert(bytes_.end(), name.begin(), name.end());
        pad(16 - name.size());
    }
    // Each command written adds to the count that bytes() patches in.
    void command(std::uint32_t cmd, std::uint32_t size) {
        put32(cmd);
        put32(size);
        ++commands_;
    }

    bool bigEndian_;
    std::uint32_t commands_ = 0;
    std::vector<std::uint8_t> bytes_;
};

constexpr const char* kUuid = "00010203-0405-0607-0809-0A0B0C0D0E0F";

TEST(MachOHeader, Facts) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> header;
        std::optional<ValueMap> expected;
        std::vector<std::string> debug;
    };
    const auto base = [](ValueMap more) {
        ValueMap facts{{"image_name", "Foo"}, {"image_base_address", "0x00001000"}};
        for (const auto& [key, value] : more) facts.set(key, value);
        return facts;
    };
    auto bigMagic = MachO(false, false, 7, 3).bytes();
    bigMagic[0] = 0xef;  // 0xfeedfaef

    // Addresses print with at least 8 hex digits: 0x1000 becomes 0x00001000, while 0x100000000
    // keeps all 9. 64-bit images report binary_slide_address and 32-bit ones slide_address, both
    // from the segment named exactly __TEXT. A command running past the bytes, or a segment too
    // small for its address, ends the walk, so the UUID after it goes unreported.
    const Case cases[] = {
        {"64-bit, little-endian",
         MachO(true, false, 0x1000007, 3).segment64("__PAGEZERO", 0).segment64("__TEXT", 0x100000000).uuid().bytes(),
         base({{"binary_slide_address", "0x100000000"}, {"binary_uuid", kUuid}, {"cpu_arch", "x86_64"}}),
         {}},
        {"32-bit armv7s",
         MachO(false, false, 12, 11).uuid().segment32("__TEXT", 0x4000).bytes(),
         base({{"binary_uuid", kUuid}, {"slide_address", "0x00004000"}, {"cpu_arch", "armv7s"}}),
         {}},
        {"32-bit, big-endian",
         MachO(false, true, 18, 0).segment32("__TEXT", 0x2000).bytes(),
         base({{"slide_address", "0x00002000"}, {"cpu_arch", "powerpc"}}),
         {}},
        {"64-bit, big-endian",
         MachO(true, true, 0x1000007, 3).segment64("__TEXT", 0x1000).uuid().bytes(),
         base({{"binary_slide_address", "0x00001000"}, {"binary_uuid", kUuid}, {"cpu_arch", "x86_64"}}),
         {}},
        {"no commands", MachO(false, false, 7, 3).bytes(), base({{"cpu_arch", "i386"}}), {}},
        {"only segments named __TEXT count",
         MachO(false, false, 7, 3).segment32("__TEXTX", 0x10).segment32("__DATA", 0x20).bytes(),
         base({{"cpu_arch", "i386"}}),
         {}},
        {"a UUID command of another size",
         MachO(false, false, 12, 9).uuid(32).bytes(),
         base({{"cpu_arch", "armv7"}}),
         {}},
        {"other commands are stepped over",
         MachO(false, false, 12, 6).raw(2, 24, 16).raw(0x80000022, 48, 40).segment32("__TEXT", 0x3000).bytes(),
         base({{"slide_address", "0x00003000"}, {"cpu_arch", "armv6"}}),
         {}},
        {"more commands counted than present",
         MachO(false, false, 7, 3).uuid().count(40).bytes(),
         base({{"binary_uuid", kUuid}, {"cpu_arch", "i386"}}),
         {}},
        {"a command of size zero",
         MachO(false, false, 7, 3).uuid().raw(2, 0, 0).uuid().bytes(),
         base({{"binary_uuid", kUuid}, {"cpu_arch", "i386"}}),
         {}},
        {"a command running past the bytes",
         MachO(false, false, 7, 3).raw(2, 4096, 8).uuid().bytes(),
         base({{"cpu_arch", "i386"}}),
         {}},
        {"a segment too small for its address",
         MachO(false, false, 7, 3).raw(1, 16, 8).uuid().bytes(),
         base({{"cpu_arch", "i386"}}),
         {}},
        {"an unknown magic", bigMagic, std::nullopt, {"Invalid Mach-O header magic value: feedfaef"}},
        {"a header cut short", {0xcf, 0xfa, 0xed, 0xfe, 7, 0, 0, 1}, std::nullopt, {"Mach-O header is cut short"}},
        {"no bytes", {}, std::nullopt, {"Mach-O header is cut short"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> debug;
        // image_name comes from the path's last component, Foo, and image_base_address from
        // 0x1000.
        const auto facts = TLYBinaryImage::fromMachOHeader(c.header, "/var/mobile/Applications/ABC/Foo.app/Foo", 0x1000,
                                                           [&](std::string_view line) { debug.emplace_back(line); });
        EXPECT_EQ(facts, c.expected) << c.what;
        EXPECT_EQ(debug, c.debug) << c.what;
    }
}

TEST(MachOHeader, ProcessorTypes) {
    struct Case {
        std::uint32_t type;
        std::uint32_t subtype;
        const char* arch;
    };
    const Case cases[] = {
        {7, 3, "i386"},         {0x1000007, 3, "x86_64"}, {12, 6, "armv6"},   {12, 9, "armv7"},      {12, 11, "armv7s"},
        {12, 0, "arm-unknown"}, {12, 12, "arm-unknown"},  {18, 0, "powerpc"}, {0x100000c, 0, "???"}, {0, 0, "???"}};
    for (const Case& c : cases)
        EXPECT_EQ(TLYBinaryImage::cpuArch(c.type, c.subtype), c.arch) << c.type << "/" << c.subtype;
}

TEST(MachOHeader, UuidText) {
    const std::uint8_t bytes[] = {0xa0, 0xb1, 0xc2, 0xd3, 0xe4, 0xf5, 0x06, 0x17, 0x28,
                                  0x39, 0x4a, 0x5b, 0x6c, 0x7d, 0x8e, 0x9f, 0xff, 0xff};
    // Sixteen bytes print as upper-case hex grouped 8-4-4-4-12.
    EXPECT_EQ(TLYBinaryImage::uuidString(std::span(bytes, 16)), "A0B1C2D3-E4F5-0617-2839-4A5B6C7D8E9F");
    // A 20-byte build id keeps its first sixteen bytes; a short one is padded.
    EXPECT_EQ(TLYBinaryImage::uuidString(bytes), "A0B1C2D3-E4F5-0617-2839-4A5B6C7D8E9F");
    // Two bytes fill the start, and zeros fill the rest.
    EXPECT_EQ(TLYBinaryImage::uuidString(std::span(bytes, 2)), "A0B10000-0000-0000-0000-000000000000");
}

}  // namespace
