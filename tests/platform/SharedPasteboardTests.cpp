/*
 * Tests SharedPasteboard, a named board stored as one file per name in a folder, holding data
 * under one type at a time. A name is percent-encoded into a file name ending in .pasteboard. The
 * cases check that no name reaches outside the folder, that boards and their data persist across
 * lookups, and that corrupt or linked files read as no data and are replaced by a write. They also
 * check that only a private folder owned by this user is used, and how the default folder follows
 * environment variables. EnvScope and modeOf support the environment and permission checks.
 */
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/SharedPasteboard.h"
#include "platform/Value.h"
#include "support/TestHome.h"

namespace tolvane::platform {
namespace {

namespace fs = std::filesystem;

// Builds Data from the characters, for comparison with what a board returns.
Data bytes(std::string_view text) { return Data(text.begin(), text.end()); }

// Replaces the file's whole content directly, bypassing the board, to plant corrupt content.
void writeRaw(const fs::path& file, std::string_view content) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << content;
}

// Sets or clears environment variables for one test and restores them after.
class EnvScope {
public:
    // Only the first set of a name records its old value, so later sets in the same scope keep the
    // value to restore; nullopt unsets the variable.
    void set(const char* name, const std::optional<std::string>& value) {
        if (!saved_.count(name)) {
            const char* old = std::getenv(name);
            saved_.emplace(name, old ? std::optional<std::string>(old) : std::nullopt);
        }
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    // Puts each touched variable back, or unsets it if it was absent before.
    ~EnvScope() {
        for (const auto& [name, value] : saved_) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }

private:
    std::map<std::string, std::optional<std::string>> saved_;
};

// Answers only the permission bits, masking off the file type; lstat makes a link report itself
// rather than its target. On failure it records a test failure and answers the zeroed mode.
mode_t modeOf(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

class SharedPasteboardTest : public ::testing::Test {
protected:
    testsupport::TestHome home;
    // The folder is not made here; pasteboardWithName with Create makes it.
    fs::path folder = home.root() / "boards";
};

TEST(SharedPasteboardNames, EncodeEveryByteThatCouldLeaveTheFolder) {
    struct Case {
        std::string name;
        std::optional<std::string> file;
    };
    // A leading dot and every slash, backslash, space, NUL and non-ASCII byte become %XX, while
    // later dots stay, so .. becomes %2E. before the suffix. The empty name and overlong names
    // give no file: 201 plain characters are refused, and so are 70 slashes, since each becomes
    // three bytes, 210 in all.
    const Case cases[] = {
        {"org.SharedID.slot.0", "org.SharedID.slot.0.pasteboard"},
        {"plain-name_1", "plain-name_1.pasteboard"},
        {"../escape", "%2E.%2Fescape.pasteboard"},
        {"..", "%2E..pasteboard"},
        {"a/../../b", "a%2F..%2F..%2Fb.pasteboard"},
        {".hidden", "%2Ehidden.pasteboard"},
        {"back\\slash and space", "back%5Cslash%20and%20space.pasteboard"},
        {std::string("nul\0byte", 8), "nul%00byte.pasteboard"},
        {"\xC3\xA9t\xC3\xA9", "%C3%A9t%C3%A9.pasteboard"},
        {"", std::nullopt},
        {std::string(201, 'x'), std::nullopt},
        {std::string(70, '/'), std::nullopt},  // 210 encoded bytes
    };
    std::set<std::string> seen;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = SharedPasteboard::fileNameFor(c.name);
        EXPECT_EQ(file, c.file);
        if (!file) continue;
        // The file name may hold no slash and may not start with a dot, and no two names may share
        // one, so distinct names never collide on disk.
        EXPECT_EQ(file->find('/'), std::string::npos);
        EXPECT_NE(file->front(), '.');
        EXPECT_TRUE(seen.insert(*file).second) << "two names share a file";
    }
}

TEST_F(SharedPasteboardTest, NamesWithDotsAndSlashesStayInsideTheFolder) {
    const std::string names[] = {"../escape", "../../etc/passwd", "/absolute", "sub/dir", ".."};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        auto board = SharedPasteboard::pasteboardWithName(name, SharedPasteboard::IfMissing::Create, folder);
        ASSERT_TRUE(board);
        // A parent equal to the folder shows that the file sits directly inside it, whatever dots
        // or slashes the name held.
        EXPECT_EQ(board->file().parent_path(), folder);
        ASSERT_TRUE(board->setData(bytes("inside"), "t"));
        auto again = SharedPasteboard::pasteboardWithName(name, SharedPasteboard::IfMissing::AnswerNothing, folder);
        ASSERT_TRUE(again);
        EXPECT_EQ(again->dataForPasteboardType("t"), bytes("inside"));
    }
    // Nothing was created beside or above the folder.
    for (const auto& entry : fs::directory_iterator(home.root()))
        EXPECT_EQ(entry.path().filename(), "boards") << entry.path();
    // Five names give five distinct files.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 5);
}

TEST_F(SharedPasteboardTest, ExistsOnlyOnceCreatedAndKeepsItsDataAcrossLookups) {
    // AnswerNothing gives no board while no file exists for the name.
    EXPECT_FALSE(SharedPasteboard::pasteboardWithName("board", SharedPasteboard::IfMissing::AnswerNothing, folder));

    auto created = SharedPasteboard::pasteboardWithName("board", SharedPasteboard::IfMissing::Create, folder);
    ASSERT_TRUE(created);
    EXPECT_EQ(created->name(), "board");
    EXPECT_FALSE(created->dataForPasteboardType("a"));
    // Create makes the file at once, before any data is set.
    EXPECT_TRUE(fs::is_regular_file(created->file()));

    ASSERT_TRUE(created->setData(bytes("first"), "a"));
    // A second program finds the same board and its data.
    auto other = SharedPasteboard::pasteboardWithName("board", SharedPasteboard::IfMissing::AnswerNothing, folder);
    ASSERT_TRUE(other);
    EXPECT_EQ(other->dataForPasteboardType("a"), bytes("first"));

    // Creating again does not wipe what is there.
    auto recreated = SharedPasteboard::pasteboardWithName("board", SharedPasteboard::IfMissing::Create, folder);
    ASSERT_TRUE(recreated);
    EXPECT_EQ(recreated->dataForPasteboardType("a"), bytes("first"));

    // Data of another type replaces the content, as on a pasteboard.
    ASSERT_TRUE(other->setData(bytes("second"), "b"));
    // A handle sees writes made through another handle for the same name, and setting type b
    // dropped the data under type a.
    EXPECT_FALSE(created->dataForPasteboardType("a"));
    EXPECT_EQ(created->dataForPasteboardType("b"), bytes("second"));

    // Empty data is data.
    ASSERT_TRUE(created->setData(Data{}, "b"));
    // Empty Data reads back as present but empty, which differs from no data.
    EXPECT_EQ(other->dataForPasteboardType("b"), Data{});
}

TEST_F(SharedPasteboardTest, UnreadableContentReadsAsNoDataAndCanBeOverwritten) {
    struct Case {
        const char* what;
        std::string content;
    };
    // Each content must read as holding nothing: not a property list, empty, cut short, a root
    // that is not a dictionary, or a string under t where data is expected.
    const Case cases[] = {
        {"garbage", "\x01\x02 not a property list"},
        {"empty file", ""},
        {"cut short", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>t</key><data>aGk="},
        {"not a dictionary", "<?xml version=\"1.0\"?><plist version=\"1.0\"><array/></plist>"},
        {"text instead of data",
         "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>t</key><string>hi</string></dict></plist>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto board = SharedPasteboard::pasteboardWithName("corrupt", SharedPasteboard::IfMissing::Create, folder);
        ASSERT_TRUE(board);
        writeRaw(board->file(), c.content);
        auto found =
            SharedPasteboard::pasteboardWithName("corrupt", SharedPasteboard::IfMissing::AnswerNothing, folder);
        // The board exists because its file exists, whatever that file holds.
        ASSERT_TRUE(found) << "a corrupt board still exists";
        EXPECT_FALSE(found->dataForPasteboardType("t"));
        ASSERT_TRUE(found->setData(bytes("repaired"), "t"));
        EXPECT_EQ(board->dataForPasteboardType("t"), bytes("repaired"));
    }
}

TEST_F(SharedPasteboardTest, DoesNotFollowALinkPlacedInTheFolder) {
    auto real = SharedPasteboard::pasteboardWithName("real", SharedPasteboard::IfMissing::Create, folder);
    ASSERT_TRUE(real);
    ASSERT_TRUE(real->setData(bytes("secret"), "t"));
    // Plants a symlink, under the file name the board link would use, that points at real's file.
    fs::create_symlink(real->file(), folder / *SharedPasteboard::fileNameFor("link"));

    auto link = SharedPasteboard::pasteboardWithName("link", SharedPasteboard::IfMissing::AnswerNothing, folder);
    ASSERT_TRUE(link);
    // The link is not followed, so link reads nothing although its target holds data.
    EXPECT_FALSE(link->dataForPasteboardType("t"));
    // Writing replaces the link itself, never the file it pointed to.
    ASSERT_TRUE(link->setData(bytes("mine"), "t"));
    EXPECT_FALSE(fs::is_symlink(link->file()));
    // real still holds secret, because the write replaced the link with a regular file.
    EXPECT_EQ(real->dataForPasteboardType("t"), bytes("secret"));
}

TEST_F(SharedPasteboardTest, UsesOnlyAPrivateFolderOfThisUser) {
    struct Case {
        const char* what;
        std::function<fs::path(const fs::path&)> prepare;  // answers the folder to use
        bool usable;
    };
    // A missing folder is made, with its parents, at mode 0700. An existing folder is accepted
    // only if it is a real directory of mode 0700, so a folder open to the group or to all, a
    // symlink even to a private folder, and a plain file are refused.
    const Case cases[] = {
        {"missing: made 0700", [](const fs::path& base) { return base / "new" / "boards"; }, true},
        {"existing 0700",
         [](const fs::path& base) {
             fs::create_directory(base / "private");
             fs::permissions(base / "private", fs::perms::owner_all);
             return base / "private";
         },
         true},
        {"writable by all",
         [](const fs::path& base) {
             fs::create_directory(base / "open");
             fs::permissions(base / "open", fs::perms::all);
             return base / "open";
         },
         false},
        {"writable by the group",
         [](const fs::path& base) {
             fs::create_directory(base / "group");
             fs::permissions(base / "group", fs::perms::owner_all | fs::perms::group_all);
             return base / "group";
         },
         false},
        {"a link to a private folder",
         [](const fs::path& base) {
             fs::create_directory(base / "target");
             fs::permissions(base / "target", fs::perms::owner_all);
             fs::create_directory_symlink(base / "target", base / "link");
             return base / "link";
         },
         false},
        {"a file",
         [](const fs::path& base) {
             writeRaw(base / "file", "x");
             return base / "file";
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path base = home.root() / "cases";
        // Clearing base keeps each case from seeing the folders that the case before it made.
        fs::remove_all(base);
        fs::create_directory(base);
        const fs::path chosen = c.prepare(base);
        auto board = SharedPasteboard::pasteboardWithName("b", SharedPasteboard::IfMissing::Create, chosen);
        EXPECT_EQ(board.has_value(), c.usable);
        if (c.usable) {
            EXPECT_EQ(modeOf(chosen), 0700u);
            EXPECT_TRUE(board->setData(bytes("x"), "t"));
        } else {
            // A refused folder gets no board file written into it.
            EXPECT_FALSE(fs::exists(chosen / *SharedPasteboard::fileNameFor("b")));
        }
    }
    // With no folder at all, no board is made.
    EXPECT_FALSE(SharedPasteboard::pasteboardWithName("b", SharedPasteboard::IfMissing::Create, std::nullopt));
}

TEST_F(SharedPasteboardTest, RefusesAFolderOfAnotherUser) {
    // Handing a folder to another user needs root, so the test is skipped otherwise.
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to hand a folder to another user";
    fs::create_directory(folder);
    fs::permissions(folder, fs::perms::owner_all);
    // The folder keeps mode 0700 but belongs to another id, which alone makes it refused.
    ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
    EXPECT_FALSE(SharedPasteboard::pasteboardWithName("b", SharedPasteboard::IfMissing::Create, folder));
    // Giving the folder back to this user shows that the refusal came from the owner.
    ASSERT_EQ(::chown(folder.c_str(), ::geteuid(), ::getegid()), 0);
    EXPECT_TRUE(SharedPasteboard::pasteboardWithName("b", SharedPasteboard::IfMissing::Create, folder));
}

TEST_F(SharedPasteboardTest, DefaultFolderFollowsTheEnvironment) {
    const fs::path explicitFolder = home.root() / "explicit";
    const fs::path runtime = home.root() / "runtime";
    const fs::path temp = home.root() / "temp";
    fs::create_directory(runtime);
    fs::create_directory(temp);
    // The per-user name carries the effective user id and is used only in the fallback to the
    // temporary folder.
    const std::string perUser = "tolvane-pasteboards-" + std::to_string(::geteuid());
    struct Case {
        const char* what;
        std::optional<std::string> shared, xdg;
        std::optional<fs::path> expected;
    };
    // A non-empty TOLVANE_SHARED_PASTEBOARDS is used as given; otherwise an absolute
    // XDG_RUNTIME_DIR with tolvane-pasteboards added; otherwise TMPDIR with the per-user name.
    const Case cases[] = {
        {"explicit wins", explicitFolder.string(), runtime.string(), explicitFolder},
        {"runtime folder", std::nullopt, runtime.string(), runtime / "tolvane-pasteboards"},
        {"empty explicit counts as unset", std::string(), runtime.string(), runtime / "tolvane-pasteboards"},
        {"relative runtime ignored", std::nullopt, std::string("relative/run"), temp / perUser},
        {"temporary folder per user", std::nullopt, std::nullopt, temp / perUser},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new EnvScope in each pass restores the variables at the end of that pass.
        EnvScope env;
        env.set("TOLVANE_SHARED_PASTEBOARDS", c.shared);
        env.set("XDG_RUNTIME_DIR", c.xdg);
        env.set("TMPDIR", temp.string());
        EXPECT_EQ(SharedPasteboard::defaultFolder(), c.expected);
        if (c.expected) {
            // defaultFolder creates the folder it answers, at mode 0700, even the explicit one
            // that did not exist before.
            EXPECT_EQ(modeOf(*c.expected), 0700u);
        }
    }

    // A per-user folder in the temporary folder that someone else opened up is not used.
    EnvScope env;
    env.set("TOLVANE_SHARED_PASTEBOARDS", std::nullopt);
    env.set("XDG_RUNTIME_DIR", std::nullopt);
    env.set("TMPDIR", temp.string());
    // The earlier cases made temp/perUser; once it is opened to all, defaultFolder answers nothing
    // rather than use it.
    fs::permissions(temp / perUser, fs::perms::all);
    EXPECT_EQ(SharedPasteboard::defaultFolder(), std::nullopt);
}

}  // namespace
}  // namespace tolvane::platform
