// Two machines' stores kept in step by two real Syncthing instances on
// 127.0.0.1, each with its own copy of the sync folder. One machine is the
// model in this process; the other is the real program, `tolvane record`,
// `tolvane sync`, `tolvane delete` and `tolvane day` in a home of its own.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include <httplib.h>

#include "model/SyncFolder.h"
#include "support/ProgramRun.h"
#include "support/TestHome.h"
#include "SyncDevice.h"

extern char** environ;

namespace tolvane::model {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using testsupport::SyncDevice;

constexpr const char* kSyncthing = "/usr/bin/syncthing";
constexpr const char* kFolderId = "tolvane-journal";
// Slots 4 and 5 of the sync tests' day (2026-12-01): 9:00 and 9:30.
constexpr int kNine = 4;
constexpr int kHalfPastNine = 5;

// A port nobody listens on just now.
int freePort() {
    // Binding to port 0 on loopback lets the kernel choose an unused port, which getsockname then
    // reads back. Both failure paths answer 0. The socket is closed before returning, so Syncthing
    // can bind that port itself.
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(s);
        return 0;
    }
    ::close(s);
    return ntohs(address.sin_port);
}

// Runs `words` as a program without a shell. words[0] must be a full path, since posix_spawn does
// not search PATH. stdin reads /dev/null, and stdout and stderr both append to `output`. Answers
// the child's pid, or -1 if it could not be started.
pid_t spawn(std::vector<std::string> words, const fs::path& output) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::vector<char*> argv;
    // `words` is taken by value, so these pointers into its strings stay valid until posix_spawn
    // has copied them.
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, words[0].c_str(), &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Waits for `done`, checking it again and again, for at most `bound`.
bool waitFor(const std::function<bool()>& done, std::chrono::seconds bound) {
    // Polls every 50 ms, so a ten-second bound allows about 200 checks. The check after the loop
    // still counts a condition that turned true during the final sleep.
    const auto limit = Clock::now() + bound;
    while (Clock::now() < limit) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return done();
}

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// One Syncthing with its own home, listening on 127.0.0.1 only, with
// discovery, relays, NAT traversal, usage and crash reporting off.
class Syncthing {
public:
    // Construction runs `syncthing generate` to completion to make the instance's keys and read
    // its device ID from the output. id_ stays empty if no such line appears, which the test
    // asserts against. The ports chosen here take effect only once configure() writes them and
    // start() launches the instance, so the order is construct, configure, start.
    Syncthing(const fs::path& home, const fs::path& folder) : home_(home), folder_(folder) {
        fs::create_directories(home);
        // .stfolder is the marker that markerName names in the configuration written below.
        fs::create_directories(folder / ".stfolder");
        const fs::path log = home / "generate.log";
        const pid_t generate =
            spawn({kSyncthing, "generate", "--home=" + home.string(), "--no-default-folder"}, log);
        int status = -1;
        if (generate > 0) ::waitpid(generate, &status, 0);
        std::ifstream in(log);
        for (std::string line; std::getline(in, line);)
            if (auto at = line.find("Device ID: "); at != std::string::npos) id_ = line.substr(at + 11);
        listenPort_ = freePort();
        guiPort_ = freePort();
    }

    ~Syncthing() { stop(); }
    Syncthing(const Syncthing&) = delete;
    Syncthing& operator=(const Syncthing&) = delete;

    const std::string& id() const { return id_; }
    int listenPort() const { return listenPort_; }

    // The configuration: one folder shared with `peer`, which this instance
    // dials at `peerAddress` ("dynamic" to wait for the peer to dial instead).
    void configure(const Syncthing& peer, const std::string& peerAddress) {
        // Truncates and rewrites config.xml, so it must come before start(). Both instances list
        // themselves and the peer as the folder's devices. The GUI address and API key written
        // here are what post() and ready() reach.
        std::ofstream config(home_ / "config.xml", std::ios::trunc);
        // The folder rescans only hourly but watches the filesystem with a one-second delay. The
        // test calls scan() as well, to have a look taken at once.
        config << "<configuration version=\"36\">\n"
               << "  <folder id=\"" << kFolderId << "\" label=\"Tolvane\" path=\"" << folder_.string()
               << "\" type=\"sendreceive\" rescanIntervalS=\"3600\" fsWatcherEnabled=\"true\" fsWatcherDelayS=\"1\" "
                  "ignorePerms=\"false\" autoNormalize=\"true\">\n"
               << "    <filesystemType>basic</filesystemType>\n"
               << "    <device id=\"" << id_ << "\"></device>\n"
               << "    <device id=\"" << peer.id() << "\"></device>\n"
               << "    <minDiskFree unit=\"%\">0</minDiskFree>\n"
               << "    <markerName>.stfolder</markerName>\n"
               << "  </folder>\n"
               << "  <device id=\"" << id_ << "\" name=\"self\" compression=\"metadata\"><address>dynamic</address></device>\n"
               << "  <device id=\"" << peer.id() << "\" name=\"peer\" compression=\"metadata\"><address>" << peerAddress
               << "</address></device>\n"
               << "  <gui enabled=\"true\" tls=\"false\" debugging=\"false\"><address>127.0.0.1:" << guiPort_
               << "</address><apikey>" << kApiKey << "</apikey><theme>default</theme></gui>\n"
               << "  <options>\n"
               << "    <listenAddress>tcp://127.0.0.1:" << listenPort_ << "</listenAddress>\n"
               << "    <globalAnnounceEnabled>false</globalAnnounceEnabled>\n"
               << "    <localAnnounceEnabled>false</localAnnounceEnabled>\n"
               << "    <relaysEnabled>false</relaysEnabled>\n"
               << "    <natEnabled>false</natEnabled>\n"
               << "    <urAccepted>-1</urAccepted>\n"
               << "    <urSeen>3</urSeen>\n"
               << "    <crashReportingEnabled>false</crashReportingEnabled>\n"
               << "    <autoUpgradeIntervalH>0</autoUpgradeIntervalH>\n"
               << "    <startBrowser>false</startBrowser>\n"
               << "    <reconnectionIntervalS>2</reconnectionIntervalS>\n"
               << "  </options>\n"
               << "</configuration>\n";
    }

    void start() {
        // Does not wait for the instance to come up; callers poll ready(). If the spawn failed,
        // pid_ is -1 and stop() has nothing to do.
        pid_ = spawn({kSyncthing, "serve", "--home=" + home_.string(), "--no-browser", "--no-restart", "--no-upgrade",
                      "--no-default-folder"},
                     home_ / "syncthing.log");
    }

    // Ends the instance: asked first, killed if it does not go within ten seconds.
    void stop() {
        // Returns at once when never started or already stopped, so the destructor's stop after an
        // explicit one sends no second signal.
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        int status = 0;
        // WNOHANG reaps the child once it has exited, without blocking between polls.
        const bool gone = waitFor([&] { return ::waitpid(pid_, &status, WNOHANG) == pid_; }, std::chrono::seconds(10));
        if (!gone) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
        }
        pid_ = -1;
    }

    // A call of the REST interface; answers whether it succeeded.
    bool post(const std::string& path) {
        // A fresh client for each call, with an empty text/plain body. No response at all counts
        // as failure, as does any status but 200.
        httplib::Client client("127.0.0.1", guiPort_);
        client.set_connection_timeout(2);
        client.set_read_timeout(10);
        const auto response = client.Post(path.c_str(), {{"X-API-Key", kApiKey}}, "", "text/plain");
        return response && response->status == 200;
    }
    // A one-second connection timeout keeps each failed ping short while the test polls for up to
    // 60 seconds.
    bool ready() {
        httplib::Client client("127.0.0.1", guiPort_);
        client.set_connection_timeout(1);
        const auto response = client.Get("/rest/system/ping", {{"X-API-Key", kApiKey}});
        return response && response->status == 200;
    }
    // Looks at the folder now rather than when the watcher next notices.
    bool scan() { return post(std::string("/rest/db/scan?folder=") + kFolderId); }
    bool pause(const Syncthing& peer) { return post("/rest/system/pause?device=" + peer.id()); }
    bool resume(const Syncthing& peer) { return post("/rest/system/resume?device=" + peer.id()); }

    std::string log() const {
        std::ifstream in(home_ / "syncthing.log");
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

private:
    // Written into config.xml and sent as the X-API-Key header, so the REST calls match the
    // configuration without reading it back.
    static constexpr const char* kApiKey = "tolvane-test-api-key";
    fs::path home_, folder_;
    std::string id_;
    int listenPort_ = 0, guiPort_ = 0;
    pid_t pid_ = -1;
};

// Whether `there` holds every journal file of `here`'s device, whole.
bool arrived(const fs::path& here, const fs::path& there, const std::string& device) {
    // The error_code overloads keep a missing directory or file from throwing. A missing `here /
    // device` yields no entries, and the answer is false because `any` demands at least one file.
    // Sizes are compared before bytes, so a copy that is still short is rejected without reading
    // it.
    std::error_code error;
    bool any = false;
    for (const auto& file : fs::directory_iterator(here / device, error)) {
        any = true;
        const fs::path copy = there / device / file.path().filename();
        if (!fs::exists(copy, error) || fs::file_size(copy, error) != file.file_size(error)) return false;
        if (testsupport::fileBytes(copy) != testsupport::fileBytes(file.path())) return false;
    }
    return any;
}

// The other machine: the real program in a home of its own, in the test's zone.
class ProgramDevice {
public:
    explicit ProgramDevice(fs::path home) : home_(std::move(home)) { fs::create_directories(home_); }

    // The environment is changed in this process before each run, so that TOLVANE_HOME names this
    // device's home. TOLVANE_SYNC_FOLDER is removed, so no folder reaches the program through the
    // environment.
    testsupport::ProgramOutcome run(std::vector<std::string> words) {
        ::setenv("TOLVANE_HOME", home_.c_str(), 1);
        ::unsetenv("TOLVANE_SYNC_FOLDER");
        return testsupport::runProgram(std::move(words), home_ / "runs");
    }
    // The record as the program's own store holds it.
    testsupport::StoreContent content() {
        // Opens the SQLite store the program keeps under its home, for comparison with the model's
        // content().
        EventStore store(home_ / "Documents" / "MOVA.sqlite");
        return testsupport::contentOf(store);
    }

private:
    fs::path home_;
};

TEST(SyncthingTest, TwoStoresKeptInStepByTwoSyncthings) {
    ASSERT_TRUE(fs::exists(kSyncthing)) << "syncthing is not installed (scripts/install-deps.sh installs it)";
    testsupport::TestHome home;
    // Both devices show slots in this zone, so the model's slot 4 and the program's 9:00 are the
    // same half hour.
    testsupport::ZoneScope zone("Asia/Shanghai");
    const fs::path folderA = home.root() / "a-sync", folderB = home.root() / "b-sync";
    Syncthing syncthingA(home.root() / "a-syncthing", folderA), syncthingB(home.root() / "b-syncthing", folderB);
    ASSERT_FALSE(syncthingA.id().empty());
    ASSERT_FALSE(syncthingB.id().empty());
    ASSERT_NE(syncthingA.listenPort(), 0);
    // A dials B; B waits to be dialled.
    syncthingA.configure(syncthingB, "tcp://127.0.0.1:" + std::to_string(syncthingB.listenPort()));
    // Only A dials, so B needs no address for A: the connection goes from A to B's listen port.
    syncthingB.configure(syncthingA, "dynamic");
    syncthingA.start();
    syncthingB.start();
    // Both REST interfaces must answer before anything is synced; on timeout both logs are
    // printed.
    ASSERT_TRUE(waitFor([&] { return syncthingA.ready() && syncthingB.ready(); }, std::chrono::seconds(60)))
        << syncthingA.log() << syncthingB.log();

    SyncDevice a(home.root() / "a");
    // A's clock runs ten minutes behind the real one, which the program on B uses.
    a.wall = HybridClock::systemMilliseconds() - 600'000;
    ProgramDevice b(home.root() / "b");

    // Recorded on one, shown on the other.
    auto started = Clock::now();
    a.record(kNine, "读书", "高效工作", "图书馆");
    a.record(kHalfPastNine, "跑步", "休息放松");
    a.addGoal("Run 10 km");
    // A writes its journal into its own copy of the sync folder, and Syncthing carries that copy
    // to folderB.
    ASSERT_EQ(a.sync(folderA).outcome, SyncReport::Outcome::Done);
    // The program is told its folder only on this first sync; every later run passes plain `sync`.
    const auto joined = b.run({"sync", "--folder", folderB.string()});
    ASSERT_EQ(joined.status, 0) << joined.err;
    // The scans make each instance look at its folder now, instead of when its watcher next
    // notices.
    syncthingA.scan();
    syncthingB.scan();
    // Waits up to two minutes, a time that includes making the first connection, until every
    // journal file of A's device is in B's folder byte for byte.
    ASSERT_TRUE(waitFor([&] { return arrived(folderA, folderB, a.identity()); }, std::chrono::seconds(120)))
        << syncthingA.log() << syncthingB.log();
    const double firstArrival = secondsSince(started);
    auto taken = b.run({"sync"});
    ASSERT_EQ(taken.status, 0) << taken.err;
    // Two recorded slots and one goal, as A recorded them.
    EXPECT_NE(taken.out.find("taken in: slots changed 2, goals changed 1"), std::string::npos) << taken.out;
    const auto day = b.run({"day", "2026-12-01", "--json"});
    EXPECT_NE(day.out.find("\"location\":\"图书馆\",\"name\":\"读书\""), std::string::npos) << day.out;
    EXPECT_EQ(b.content(), a.content());

    // The same slot edited on both while they are apart: both end with the newer, B's.
    ASSERT_TRUE(syncthingA.pause(syncthingB));
    // Paused both ways, so nothing written from here on crosses until the resume.
    ASSERT_TRUE(syncthingB.pause(syncthingA));
    // After this step A's clock is still nine minutes behind the system clock, which the program
    // on B stamps its edit with.
    a.wall += 60'000;
    a.record(kNine, "A 改的");
    ASSERT_EQ(b.run({"record", "2026-12-01", "9:00", "9:30", "B 改的", "高效工作"}).status, 0);
    a.sync(folderA);
    const auto apart = b.run({"sync"});
    EXPECT_NE(apart.out.find("changes sent out: 1"), std::string::npos) << apart.out;
    syncthingA.scan();
    syncthingB.scan();
    // With the pause holding, A's new journal bytes must not yet be in B's folder.
    EXPECT_FALSE(arrived(folderA, folderB, a.identity())) << "the two were to be apart";
    started = Clock::now();
    ASSERT_TRUE(syncthingA.resume(syncthingB));
    ASSERT_TRUE(syncthingB.resume(syncthingA));
    // B's device identity is read from its store inside a block, so the store object is closed
    // when the block ends.
    std::string identityB;
    {
        EventStore store(home.root() / "b" / "Documents" / "MOVA.sqlite");
        identityB = store.journal().device();
    }
    ASSERT_FALSE(identityB.empty());
    // Both directions must arrive: A's journal in B's folder and B's journal in A's.
    ASSERT_TRUE(waitFor([&] { return arrived(folderA, folderB, a.identity()) && arrived(folderB, folderA, identityB); },
                        std::chrono::seconds(120)))
        << syncthingA.log() << syncthingB.log();
    const double reunion = secondsSince(started);
    // Each side takes in the other's journal. Slot 9:00 must then hold a single event, with B's
    // name, on both sides.
    a.sync(folderA);
    b.run({"sync"});
    ASSERT_EQ(a.eventsOf(kNine).size(), 1u);
    EXPECT_EQ(a.eventsOf(kNine).front().name, "B 改的");
    EXPECT_EQ(a.content(), b.content());

    // A slot cleared on one is cleared on the other, each way.
    started = Clock::now();
    a.wall += 60'000;
    a.clear(kHalfPastNine);
    a.sync(folderA);
    syncthingA.scan();
    // Only A's folder changed, so only A is scanned and only A's journal is awaited.
    ASSERT_TRUE(waitFor([&] { return arrived(folderA, folderB, a.identity()); }, std::chrono::seconds(60)));
    const double deleteArrival = secondsSince(started);
    taken = b.run({"sync"});
    // One slot changed, the cleared 9:30, and no goal.
    EXPECT_NE(taken.out.find("taken in: slots changed 1, goals changed 0"), std::string::npos) << taken.out;
    EXPECT_EQ(a.content(), b.content());
    // The program clears 9:00 to 9:30, the slot B won earlier, and its sync sends the change out.
    ASSERT_EQ(b.run({"delete", "2026-12-01", "9:00", "9:30"}).status, 0);
    ASSERT_EQ(b.run({"sync"}).status, 0);
    syncthingB.scan();
    ASSERT_TRUE(waitFor([&] { return arrived(folderB, folderA, identityB); }, std::chrono::seconds(60)));
    a.sync(folderA);
    EXPECT_TRUE(a.eventsOf(kNine).empty());
    EXPECT_EQ(a.content(), b.content());
    // The goal added at the start survives both clears.
    EXPECT_EQ(a.content().goals.size(), 1u);

    // The timings are printed for reading and are not asserted.
    std::printf("first arrival (with the first connection) %.1f s, after being apart %.1f s, a delete %.1f s\n",
                firstArrival, reunion, deleteArrival);
    // Stopped explicitly. The destructors' later stop() calls then find pid_ at -1 and do nothing.
    syncthingA.stop();
    syncthingB.stop();
}

}  // namespace
}  // namespace tolvane::model
