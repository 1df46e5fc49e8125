/*
 * Tests how SyncFolder reads and appends per-device journal files, each a header line followed by
 * one serialized change per line. Reads take and return a position, so each read hands over only
 * the whole lines that are new and leaves a cut-off last line for later, while a replaced file is
 * read again from its start. Listing must pick out journal files and their conflict copies and
 * leave out hidden, foreign and linked files. Appends take the position this store last wrote to
 * plus a test that recognizes its own lines, so they can resume after a killed append and refuse a
 * file someone else has changed. Finding a folder marked by Syncthing is checked last.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "model/SyncFolder.h"
#include "model/SyncLine.h"
#include "SyncDevice.h"
#include "support/TestHome.h"

namespace tolvane::model {
namespace {

namespace fs = std::filesystem;
using testsupport::fileBytes;

// `kDevice` is the device named in the headers the tests write; `kOther` is a second device's
// folder that appends create.
const std::string kDevice = "3f9a0c1d2b4e5f60";
const std::string kOther = "0123456789abcdef";

// One serialized slot change, 1800 seconds long, stamped with `wall` and `kDevice`; readers
// identify it by its name.
std::string changeLine(std::int64_t start, const std::string& name, std::int64_t wall = 1000) {
    return syncLine::line({{wall, 0, kDevice},
                           SlotChange{.start = Moment(std::chrono::seconds(start)),
                                      .kind = ChangeKind::Written,
                                      .end = Moment(std::chrono::seconds(start + 1800)),
                                      .category = Category::fromStored("高效工作"),
                                      .name = name,
                                      .description = "",
                                      .people = "",
                                      .place = "",
                                      .lastModified = "2026-12-01 02:00:00 +0000"}});
}

class SyncFolderTest : public ::testing::Test {
protected:
    // `home` is declared before `root` and `folder` and so is built first, which the use of
    // `home.root()` here depends on.
    SyncFolderTest() : root(home.root() / "Sync"), folder(root) { fs::create_directories(root / kDevice); }

    // `trunc` replaces the file and `app` extends it, simulating data still arriving.
    void write(const std::string& file, const std::string& bytes, std::ios::openmode mode = std::ios::trunc) {
        fs::create_directories((root / file).parent_path());
        std::ofstream out(root / file, std::ios::binary | std::ios::out | mode);
        out << bytes;
    }

    // Reads a file, answering the names of the slots it handed over.
    std::vector<std::string> read(const std::string& file, std::optional<SyncFolder::Position>& position,
                                  SyncFolder::Reading* reading = nullptr) {
        std::vector<std::string> names;
        // Assumes each entry is a slot change, which is all these tests write.
        const SyncFolder::Reading result = folder.read(file, position, [&](JournalEntry&& entry) {
            names.push_back(std::get<SlotChange>(entry.change).name);
        });
        // Stores the returned position back, so the next call continues where this one stopped.
        position = result.position;
        if (reading) *reading = result;
        return names;
    }

    std::string journal(std::initializer_list<std::string> lines) {
        std::string bytes = syncLine::header(kDevice) + "\n";
        for (const std::string& line : lines) bytes += line + "\n";
        return bytes;
    }

    testsupport::TestHome home;
    fs::path root;
    SyncFolder folder;
    const std::string file = kDevice + "/2026-12.jsonl";
};

TEST_F(SyncFolderTest, ReadsOnlyWhatIsNewSinceTheLastRead) {
    write(file, journal({changeLine(0, "一"), changeLine(1800, "二")}));
    std::optional<SyncFolder::Position> position;
    EXPECT_EQ(read(file, position), (std::vector<std::string>{"一", "二"}));
    // After a full read, the position is the file's size.
    EXPECT_EQ(position->position, fs::file_size(root / file));
    EXPECT_TRUE(read(file, position).empty());
    write(file, changeLine(3600, "三") + "\n", std::ios::app);
    EXPECT_EQ(read(file, position), (std::vector<std::string>{"三"}));
}

TEST_F(SyncFolderTest, LeavesALineCutShortForTheNextRead) {
    const std::string third = changeLine(3600, "三");
    const std::string whole = journal({changeLine(0, "一"), changeLine(1800, "二")});
    // The file still arriving, cut at every byte of its last line.
    for (std::size_t cut = 0; cut < third.size(); ++cut) {
        write(file, whole + third.substr(0, cut));
        std::optional<SyncFolder::Position> position;
        EXPECT_EQ(read(file, position), (std::vector<std::string>{"一", "二"})) << cut;
        EXPECT_EQ(position->position, whole.size()) << cut;
        write(file, whole + third + "\n");
        EXPECT_EQ(read(file, position), (std::vector<std::string>{"三"})) << cut;
    }
}

TEST_F(SyncFolderTest, AFileWhoseHeaderHasNotArrivedIsReadOnceItHas) {
    const std::string header = syncLine::header(kDevice);
    // Only 10 bytes of the header: the result is a plain Read with nothing handed over and
    // position 0, so the file is read whole once it arrives.
    write(file, header.substr(0, 10));
    std::optional<SyncFolder::Position> position;
    SyncFolder::Reading reading;
    EXPECT_TRUE(read(file, position, &reading).empty());
    EXPECT_EQ(reading.outcome, SyncFolder::ReadOutcome::Read);
    EXPECT_EQ(position->position, 0u);
    write(file, journal({changeLine(0, "一")}));
    EXPECT_EQ(read(file, position), (std::vector<std::string>{"一"}));
}

TEST_F(SyncFolderTest, ListsConflictCopiesAndLeavesHiddenAndOtherFilesOut) {
    // Three ways a conflict copy can be named; each must be listed and read like the journal
    // itself.
    const std::string conflicts[] = {kDevice + "/2026-12.sync-conflict-20261201-120000-ABCDEFG.jsonl",
                                     kDevice + "/2026-12 (conflicted copy).jsonl",
                                     kDevice + "/2026-12 (Someone's conflicted copy 2026-12-01).jsonl"};
    write(file, journal({changeLine(0, "一")}));
    for (const std::string& copy : conflicts) write(copy, journal({changeLine(0, "一"), changeLine(1800, "冲突")}));
    // Left out of the list: a hidden temporary file, a file that is no `.jsonl`, anything under
    // `.stversions` or `.stfolder`, a symlink, and the empty folder of another device.
    write(kDevice + "/.syncthing.2026-12.jsonl.tmp", "x");
    write(kDevice + "/notes.txt", "x");
    write(".stversions/" + kDevice + "/2026-11.jsonl", journal({changeLine(0, "旧")}));
    write(".stfolder/x.jsonl", "x");
    fs::create_symlink(root / file, root / kDevice / "link.jsonl");
    fs::create_directories(root / kOther);

    // The listing comes back sorted.
    std::vector<std::string> expected = {file, conflicts[0], conflicts[1], conflicts[2]};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(folder.journalFiles(), expected);
    for (const std::string& copy : conflicts) {
        std::optional<SyncFolder::Position> position;
        EXPECT_EQ(read(copy, position), (std::vector<std::string>{"一", "冲突"})) << copy;
    }
}

TEST_F(SyncFolderTest, SkipsAFileOfANewerVersionAndReadsItAgainLater) {
    // A header with a higher version: the file is skipped with its version reported, and the
    // position stays 0 so a later read can start over.
    const std::string newer = R"({"journal":"tolvane","version":2,"device":"3f9a0c1d2b4e5f60"})";
    write(file, newer + "\n" + changeLine(0, "一") + "\n");
    std::optional<SyncFolder::Position> position;
    SyncFolder::Reading reading;
    EXPECT_TRUE(read(file, position, &reading).empty());
    EXPECT_EQ(reading.outcome, SyncFolder::ReadOutcome::NewerVersion);
    EXPECT_EQ(reading.version, 2);
    EXPECT_EQ(position->position, 0u);
}

TEST_F(SyncFolderTest, SkipsAFileThatIsNoJournal) {
    // A first line that is no journal header makes the whole file unreadable as a journal, even
    // though a valid change line follows.
    write(kDevice + "/list.jsonl", "{\"name\":\"shopping\"}\n" + changeLine(0, "一") + "\n");
    std::optional<SyncFolder::Position> position;
    SyncFolder::Reading reading;
    EXPECT_TRUE(read(kDevice + "/list.jsonl", position, &reading).empty());
    EXPECT_EQ(reading.outcome, SyncFolder::ReadOutcome::NotAJournal);
}

TEST_F(SyncFolderTest, ReadsAFileReplacedByAnotherFromItsStart) {
    write(file, journal({changeLine(0, "一"), changeLine(1800, "二")}));
    std::optional<SyncFolder::Position> position;
    read(file, position);
    // A conflict decided the other way: another version of the file, longer than the first.
    write(file, journal({changeLine(0, "甲"), changeLine(1800, "乙"), changeLine(3600, "丙")}));
    SyncFolder::Reading reading;
    EXPECT_EQ(read(file, position, &reading), (std::vector<std::string>{"甲", "乙", "丙"}));
    EXPECT_TRUE(reading.fromStart);
    // And one shorter than what was read.
    write(file, journal({changeLine(0, "A")}));
    EXPECT_EQ(read(file, position, &reading), (std::vector<std::string>{"A"}));
    EXPECT_TRUE(reading.fromStart);
}

TEST_F(SyncFolderTest, SkipsDamagedWholeLinesAndCountsThem) {
    // Three bad lines (a cut-off object, plain text, an empty line), yet the count is 2, so the
    // empty line does not count as damaged.
    write(file, journal({changeLine(0, "一"), "{\"at\":\"1-0-3f9a0c1d2b", "garbage", "", changeLine(1800, "二")}));
    std::optional<SyncFolder::Position> position;
    SyncFolder::Reading reading;
    EXPECT_EQ(read(file, position, &reading), (std::vector<std::string>{"一", "二"}));
    EXPECT_EQ(reading.damagedLines, 2);
}

TEST_F(SyncFolderTest, AppendMakesTheFileWithItsHeaderThenOnlyAppends) {
    // A test that recognizes no line as this store's own.
    const auto none = [](std::string_view) { return false; };
    // No earlier position means this store has not written the file yet; append creates it and
    // writes the header first.
    auto first = folder.append(kOther, "2026-12.jsonl", {changeLine(0, "一")}, std::nullopt, none);
    ASSERT_EQ(first.outcome, SyncFolder::AppendOutcome::Appended) << first.reason;
    const std::string path = kOther + "/2026-12.jsonl";
    EXPECT_EQ(first.end.position, fs::file_size(root / path));
    // The second append passes the first one's end, which must still match the file.
    auto second = folder.append(kOther, "2026-12.jsonl", {changeLine(1800, "二")}, first.end.position, none);
    ASSERT_EQ(second.outcome, SyncFolder::AppendOutcome::Appended);
    EXPECT_EQ(fileBytes(root / path), syncLine::header(kOther) + "\n" + changeLine(0, "一") + "\n" +
                                      changeLine(1800, "二") + "\n");
    // The position an append answers is where a reader that read it all stands.
    std::optional<SyncFolder::Position> position;
    read(path, position);
    EXPECT_EQ(position->position, second.end.position);
    EXPECT_EQ(position->tail, second.end.tail);
}

TEST_F(SyncFolderTest, AppendEndsALineItsOwnKilledAppendCutShort) {
    const auto none = [](std::string_view) { return false; };
    const std::string path = kOther + "/2026-12.jsonl";
    auto first = folder.append(kOther, "2026-12.jsonl", {changeLine(0, "一")}, std::nullopt, none);
    const std::string waiting = changeLine(1800, "二");
    // Killed part way through the next append: its line is still waiting.
    write(path, waiting.substr(0, 20), std::ios::app);
    const auto ours = [&](std::string_view line) { return line == waiting; };
    // Given the position from before the fragment and a test that recognizes the waiting line,
    // append ends the fragment as a damaged line of its own and writes the whole line after it.
    auto again = folder.append(kOther, "2026-12.jsonl", {waiting}, first.end.position, ours);
    ASSERT_EQ(again.outcome, SyncFolder::AppendOutcome::Appended);
    std::optional<SyncFolder::Position> position;
    SyncFolder::Reading reading;
    EXPECT_EQ(read(path, position, &reading), (std::vector<std::string>{"一", "二"}));
    EXPECT_EQ(reading.damagedLines, 1);
}

TEST_F(SyncFolderTest, AppendAfterAKilledAppendThatWroteWholeLinesWritesThemAgain) {
    const std::string path = kOther + "/2026-12.jsonl";
    const std::string waiting = changeLine(1800, "二");
    // Killed after its first append reached the disk, before the store counted it.
    write(path, syncLine::header(kOther) + "\n" + waiting + "\n" + waiting.substr(0, 5));
    const auto ours = [&](std::string_view line) { return line == waiting; };
    auto again = folder.append(kOther, "2026-12.jsonl", {waiting}, std::nullopt, ours);
    ASSERT_EQ(again.outcome, SyncFolder::AppendOutcome::Appended);
    std::optional<SyncFolder::Position> position;
    EXPECT_EQ(read(path, position), (std::vector<std::string>{"二", "二"}));
}

TEST_F(SyncFolderTest, AppendAfterAHeaderCutShortWritesTheHeaderAgain) {
    const std::string path = kOther + "/2026-12.jsonl";
    // A header cut to 12 bytes is written again in full, so the file reads as a journal.
    write(path, syncLine::header(kOther).substr(0, 12));
    auto again = folder.append(kOther, "2026-12.jsonl", {changeLine(0, "一")}, std::nullopt,
                               [](std::string_view) { return false; });
    ASSERT_EQ(again.outcome, SyncFolder::AppendOutcome::Appended);
    std::optional<SyncFolder::Position> position;
    SyncFolder::Reading reading;
    EXPECT_EQ(read(path, position, &reading), (std::vector<std::string>{"一"}));
    EXPECT_EQ(reading.outcome, SyncFolder::ReadOutcome::Read);
}

TEST_F(SyncFolderTest, AppendRefusesAFileAnotherCopyOfTheStoreWritesTo) {
    const auto none = [](std::string_view) { return false; };
    const std::string path = kOther + "/2026-12.jsonl";
    auto first = folder.append(kOther, "2026-12.jsonl", {changeLine(0, "一")}, std::nullopt, none);
    const std::string before = fileBytes(root / path);
    // Each case changes the file in a way append must refuse as NotOurs, leaving the file exactly
    // as it found it.
    struct Case {
        const char* what;
        std::function<void()> change;
        std::optional<std::uint64_t> written;
    };
    const Case cases[] = {
        {"a line this store did not write", [&] { write(path, before + changeLine(3600, "别人") + "\n"); },
         first.end.position},
        {"the file made shorter", [&] { write(path, before.substr(0, before.size() - 10)); }, first.end.position},
        {"the file taken away", [&] { fs::remove(root / path); }, first.end.position},
        {"a file this store never made", [&] { write(path, before); }, std::nullopt},
    };
    for (const Case& c : cases) {
        // Resets to the state after the first append before each case's change.
        write(path, before);
        c.change();
        // A missing file counts as ""; comparing with "" afterwards also shows the refused append
        // did not create it again.
        const std::string seen = fs::exists(root / path) ? fileBytes(root / path) : std::string();
        auto refused = folder.append(kOther, "2026-12.jsonl", {changeLine(1800, "二")}, c.written, none);
        EXPECT_EQ(refused.outcome, SyncFolder::AppendOutcome::NotOurs) << c.what;
        EXPECT_EQ(fs::exists(root / path) ? fileBytes(root / path) : std::string(), seen) << c.what << ": left as it was";
    }
}

TEST_F(SyncFolderTest, AppendNeverMakesTheSyncFolderItself) {
    // A sync folder that is absent, as when not mounted, makes append fail rather than create it.
    SyncFolder missing(home.root() / "not-mounted");
    auto appending = missing.append(kOther, "2026-12.jsonl", {changeLine(0, "一")}, std::nullopt,
                                    [](std::string_view) { return false; });
    EXPECT_EQ(appending.outcome, SyncFolder::AppendOutcome::Failed);
    EXPECT_FALSE(fs::exists(home.root() / "not-mounted"));
}

TEST_F(SyncFolderTest, AFileInsideAFolderSyncthingKeepsInStepIsFound) {
    const fs::path base = home.root() / "around";
    struct Case {
        const char* what;
        fs::path marked;  // the folder given Syncthing's marker, empty for none
        fs::path file;    // the store file asked about
        std::optional<fs::path> found;
    };
    // Each marker is a `.stfolder` folder; the search goes from the file's folder upward and must
    // not find a marker in a sibling folder.
    const Case cases[] = {
        {"no marker anywhere", {}, base / "none/Documents/MOVA.sqlite", std::nullopt},
        {"the marker beside the file", base / "beside/Documents", base / "beside/Documents/MOVA.sqlite",
         base / "beside/Documents"},
        {"the marker folders up", base / "up", base / "up/a/b/Documents/MOVA.sqlite", base / "up"},
        {"a marker in a sibling folder only", base / "sibling/Sync", base / "sibling/home/MOVA.sqlite", std::nullopt},
    };
    for (const Case& c : cases) {
        fs::create_directories(c.file.parent_path());
        if (!c.marked.empty()) fs::create_directories(c.marked / ".stfolder");
        EXPECT_EQ(SyncFolder::syncthingFolderAround(c.file), c.found) << c.what;
    }
    // A store file that is a link into a synced folder lies in that folder.
    const fs::path linked = base / "linked/Documents/MOVA.sqlite";
    fs::create_directories(linked.parent_path());
    // Gives the link a real target; the link is followed to that file's folder, which has the
    // marker beside it.
    std::ofstream(base / "beside/Documents/MOVA.sqlite") << "";
    fs::create_symlink(base / "beside/Documents/MOVA.sqlite", linked);
    EXPECT_EQ(SyncFolder::syncthingFolderAround(linked), base / "beside/Documents");
}

}  // namespace
}  // namespace tolvane::model
