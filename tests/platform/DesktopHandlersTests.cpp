// Whether the desktop has a program for a kind of link, read from real
// desktop entries and mimeapps.list files in folders of the test's own.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/DesktopHandlers.h"
#include "support/EnvironmentScope.h"
#include "support/TestHome.h"

namespace tolvane::platform {
namespace {

namespace fs = std::filesystem;

// The link type asked about in every test here.
constexpr const char* kMail = "x-scheme-handler/mailto";

// Each test gets a home folder of its own, and the four XDG variables point into it, so only the
// entries and lists a test writes can be found.
class Handlers : public ::testing::Test {
protected:
    // The constructor body runs after the members are built, so root() is ready here. The folders
    // exist even when a test writes nothing into them.
    Handlers() {
        for (const char* folder : {"config", "xdg", "data/applications", "system/applications"})
            fs::create_directories(root() / folder);
    }
    fs::path root() const { return home.root(); }
    void write(const fs::path& file, const std::string& text) {
        fs::create_directories(file.parent_path());
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before the next DesktopHandlers call reads it.
        std::ofstream(file) << text;
    }
    // Writes a minimal application entry. The lines in more come before MimeType, so a case can
    // add keys such as Hidden=true.
    void entry(const fs::path& file, const std::string& types, const std::string& more = {}) {
        write(file, "[Desktop Entry]\nType=Application\nName=Mail\nExec=mail %u\n" + more + "MimeType=" + types + "\n");
    }

    // home is declared before environment, and members are built in declaration order, so
    // home.root() is valid when environment's initializers use it.
    testsupport::TestHome home;
    testsupport::EnvironmentScope environment{{"XDG_CONFIG_HOME", (home.root() / "config").c_str()},
                                              {"XDG_CONFIG_DIRS", (home.root() / "xdg").c_str()},
                                              {"XDG_DATA_HOME", (home.root() / "data").c_str()},
                                              {"XDG_DATA_DIRS", (home.root() / "system").c_str()}};
};

TEST_F(Handlers, NoProgramMeansNoHandler) {
    entry(root() / "system/applications/viewer.desktop", "image/png;text/html;");
    EXPECT_FALSE(DesktopHandlers::hasHandlerFor(kMail));
}

TEST_F(Handlers, AnEntryThatTakesTheTypeIsAHandler) {
    struct Case {
        const char* file;
        const char* types;
        const char* more;
        bool handles;
    };
    // A hidden entry, a type that only begins with the asked one, and a file not ending in
    // .desktop are each expected to be no handler. An entry in a subfolder of applications counts.
    const Case cases[] = {
        {"system/applications/org.example.Mail.desktop", "text/plain;x-scheme-handler/mailto;", "", true},
        {"data/applications/mail.desktop", "x-scheme-handler/mailto", "", true},
        {"system/applications/kde/mail.desktop", "x-scheme-handler/mailto;", "", true},  // in a folder of its own
        {"system/applications/mail.desktop", "x-scheme-handler/mailto;", "Hidden=true\n", false},
        {"system/applications/mail.desktop", "x-scheme-handler/mailtox;", "", false},
        {"system/applications/mail.txt", "x-scheme-handler/mailto;", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.types + c.more);
        // Both application folders are cleared before each case so an entry left by an earlier
        // case cannot answer. entry() recreates the parent folders through write().
        fs::remove_all(root() / "system");
        fs::remove_all(root() / "data");
        entry(root() / c.file, c.types, c.more);
        EXPECT_EQ(DesktopHandlers::hasHandlerFor(kMail), c.handles);
    }
}

TEST_F(Handlers, MimeAppsListsNameAddAndRemoveHandlers) {
    // An entry that does not itself list the type, made its handler by a list.
    entry(root() / "system/applications/writer.desktop", "text/plain;");
    EXPECT_FALSE(DesktopHandlers::hasHandlerFor(kMail));
    // Each of the three list places is tried alone and removed afterwards, so the next place
    // starts with no list.
    for (const fs::path& list :
         {root() / "config/mimeapps.list", root() / "xdg/mimeapps.list", root() / "data/applications/mimeapps.list"}) {
        SCOPED_TRACE(list.string());
        write(list, "[Default Applications]\nx-scheme-handler/mailto=writer.desktop;\n");
        EXPECT_TRUE(DesktopHandlers::hasHandlerFor(kMail));
        // A name of nothing installed is no handler.
        write(list, "[Added Associations]\nx-scheme-handler/mailto=gone.desktop;\n");
        // Only the line naming a missing entry is left in the list, so the installed writer entry
        // no longer answers.
        EXPECT_FALSE(DesktopHandlers::hasHandlerFor(kMail));
        fs::remove(list);
    }
    // A list that removes the only entry taking the type leaves none.
    entry(root() / "system/applications/mail.desktop", "x-scheme-handler/mailto;");
    EXPECT_TRUE(DesktopHandlers::hasHandlerFor(kMail));
    // A removal in the user's list outweighs the entry's own MimeType line.
    write(root() / "config/mimeapps.list", "[Removed Associations]\nx-scheme-handler/mailto=mail.desktop;\n");
    EXPECT_FALSE(DesktopHandlers::hasHandlerFor(kMail));
}

}  // namespace
}  // namespace tolvane::platform
