/*
 * Drives a launched application's settings screens through simulated taps and checks what each
 * entry does. Links the app passes to QDesktopServices for the mailto, itms-apps, http and https
 * schemes go to an Opener, so tests see links instead of starting programs. The fixture builds a
 * test home, a resources folder with its own Info.plist naming a store and a feedback address, and
 * XDG folders with a mail program, then launches an AppDelegate. Tests reach screens through the
 * main screen's logo button and side menu. Standalone tests cover the helpers that build mail and
 * review links and the mail result messages.
 */
#include <QDesktopServices>
#include <QLabel>
#include <QSysInfo>
#include <QTest>
#include <QUrl>
#include <QUrlQuery>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

#include <gtest/gtest.h>

#include "app/AppDelegate.h"
#include "app/LogoButton.h"
#include "app/MainScreen.h"
#include "app/SideMenuButton.h"
#include "model/EventStore.h"
#include "settings/AboutScreen.h"
#include "settings/FeedbackMail.h"
#include "settings/MoreAppsScreen.h"
#include "settings/SettingsScreen.h"
#include "settings/StoreReview.h"
#include "support/EnvironmentScope.h"
#include "support/Finger.h"
#include "support/TestHome.h"
#include "toolkit/Alert.h"
#include "toolkit/Button.h"
#include "toolkit/NavigationController.h"
#include "toolkit/TableView.h"
#include "toolkit/Window.h"

namespace tolvane::settings {
namespace {

namespace fs = std::filesystem;
using app::SideMenu;
using Row = SettingsScreen::Row;

// Stands in for the desktop's opener: remembers every link it was handed.
class Opener : public QObject {
    Q_OBJECT
public:
    // Every link received, in arrival order.
    QList<QUrl> opened;
    // Runs as each link arrives, to look at the window at that moment.
    std::function<void()> onOpen;
public Q_SLOTS:
    // Invoked by name through QDesktopServices::setUrlHandler, which is why the class is a
    // Q_OBJECT and the moc file is included at the end.
    void open(const QUrl& url) {
        opened.push_back(url);
        // The hook runs after the link is recorded, while the app is still inside its open call.
        if (onOpen) onOpen();
    }
};

// The schemes redirected to the Opener in the fixture.
constexpr const char* kSchemes[] = {"mailto", "itms-apps", "http", "https"};

// The build's resources, with an Info.plist that names a store and a feedback
// address, as a packager would ship them.
class PackagedResources {
public:
    // The folder lives under the test home.
    explicit PackagedResources(const fs::path& under) : folder_(under / "resources") {
        fs::create_directories(folder_);
        // Every shipped resource except Info.plist is linked in, so the plist written next takes
        // its place.
        for (const auto& entry : fs::directory_iterator(TOLVANE_TEST_RESOURCES))
            if (entry.path().filename() != "Info.plist")
                fs::create_symlink(entry.path(), folder_ / entry.path().filename());
        // These values are the ones the tests later expect in links, labels and the mail.
        std::ofstream(folder_ / "Info.plist")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
               "<key>CFBundleShortVersionString</key><string>1.0.0</string>"
               "<key>AppStoreHost</key><string>itunes.apple.com</string>"
               "<key>AppStoreId</key><string>987654321</string>"
               "<key>FeedbackAddress</key><string>feedback@tolvane.org</string>"
               "<key>MakerName</key><string>时间账房</string>"
               "</dict></plist>";
        ::setenv("TOLVANE_RESOURCES", folder_.c_str(), 1);
    }

private:
    // The folder the environment variable points at.
    fs::path folder_;
};

// The desktop's own folders, in the test's home: with a mail program
// installed there (a desktop entry that takes "mailto:" links), or none.
class DesktopFolders {
public:
    enum class Mail { Program, None };
    // The four XDG variables point inside the test home, so the desktop lookups read these
    // folders.
    DesktopFolders(const fs::path& under, Mail mail)
        : environment_{{"XDG_CONFIG_HOME", (under / "config").c_str()},
                       {"XDG_CONFIG_DIRS", (under / "config-dirs").c_str()},
                       {"XDG_DATA_HOME", (under / "data").c_str()},
                       {"XDG_DATA_DIRS", (under / "data-dirs").c_str()}} {
        // With no mail program, no applications folder is written at all.
        if (mail == Mail::None) return;
        fs::create_directories(under / "data" / "applications");
        // A desktop entry whose MimeType claims the mailto scheme, which is what makes it count as
        // a mail program.
        std::ofstream(under / "data" / "applications" / "mail.desktop")
            << "[Desktop Entry]\nType=Application\nName=Mail\nExec=mail %u\nMimeType=x-scheme-handler/mailto;\n";
    }

private:
    // Holds the XDG variables for this object's lifetime.
    testsupport::EnvironmentScope environment_;
};

// The feedback mail to the bundle's address: the program and its version as
// the subject, the version and the system in the body.
void expectFeedbackMail(const QUrl& link, const QString& address) {
    EXPECT_EQ(link.scheme(), "mailto");
    // A mailto link's path is the address itself.
    EXPECT_EQ(link.path(), address);
    // Values are read fully decoded, so the checks hold however the app escaped them.
    const QUrlQuery query(link);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded), "Tolvane 1.0.0 意见反馈");
    const QString body = query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded);
    EXPECT_TRUE(body.contains("版本: Tolvane 1.0.0")) << body.toStdString();
    EXPECT_TRUE(body.contains("系统: " + QSysInfo::prettyProductName())) << body.toStdString();
    // Only containment is checked for the kernel version, not where in the body it sits.
    EXPECT_TRUE(body.contains(QSysInfo::kernelVersion())) << body.toStdString();
}

class SettingsTest : public ::testing::Test {
protected:
    SettingsTest() {
        // Any store connection from an earlier test is closed before the app launches.
        model::EventStore::instance().closeConnection();
        // Handlers are set before launch, so no link the app opens reaches the real desktop.
        for (const char* scheme : kSchemes) QDesktopServices::setUrlHandler(scheme, &opener, "open");
        delegate = std::make_unique<app::AppDelegate>();
        EXPECT_TRUE(delegate->didFinishLaunching());
        // The cast assumes the main screen is the top of the navigation stack right after launch.
        main = static_cast<app::MainScreen*>(delegate->mainNav()->topViewController());
    }
    ~SettingsTest() override {
        // The handlers point at this fixture's opener, so they are removed before it goes.
        for (const char* scheme : kSchemes) QDesktopServices::unsetUrlHandler(scheme);
        model::EventStore::instance().closeConnection();
    }

    toolkit::NavigationController* nav() const { return delegate->mainNav(); }
    QWidget* window() const { return delegate->window(); }

    // A tap where a widget is, in the window's coordinates, through whatever lies on top.
    void tapOn(QWidget* widget, QPoint at = {}) {
        // A fatal assertion in this void helper returns only from the helper; the calling test
        // goes on.
        ASSERT_TRUE(widget);
        ASSERT_TRUE(widget->isVisible());
        // A null point, including an explicit (0, 0), means the widget's centre.
        if (at.isNull()) at = widget->rect().center();
        test_support::Finger(window()).tap(widget->mapTo(window(), at));
    }

    // The logo button opens the side menu, and the entry is then tapped inside it.
    void openSideMenuEntry(SideMenu::Entry entry) {
        tapOn(main->logoButton());
        ASSERT_TRUE(main->sideMenu()->isVisible());
        tapOn(main->sideMenu()->entry(entry));
    }

    SettingsScreen* openSettings() {
        openSideMenuEntry(SideMenu::Entry::Settings);
        // Null when the top screen is not a SettingsScreen.
        return qobject_cast<SettingsScreen*>(nav()->topViewController());
    }

    // The bar's title as shown.
    QString barTitle(toolkit::ViewController* screen) {
        // A custom title label wins over the navigation item's plain title.
        auto* label = qobject_cast<QLabel*>(screen->navigationItem().titleView());
        return label ? label->text() : screen->navigationItem().title();
    }

    void save(const char* name) {
        // The folder is created on demand before saving.
        fs::create_directories(TOLVANE_TEST_OUTPUT);
        window()->grab().save(QString::fromUtf8(TOLVANE_TEST_OUTPUT "/") + name);
    }

    bool anAlertIsShown() const {
        // Any visible alert counts, wherever it is in the window.
        for (auto* alert : window()->findChildren<toolkit::Alert*>())
            if (alert->isVisible()) return true;
        return false;
    }

    // home comes first: resources and desktop are built from home.root(), so they must be declared
    // after it.
    testsupport::TestHome home;
    PackagedResources resources{home.root()};
    DesktopFolders desktop{home.root(), DesktopFolders::Mail::Program};
    // Declared before delegate, so it outlives the app when members are destroyed in reverse
    // order.
    Opener opener;
    std::unique_ptr<app::AppDelegate> delegate;
    // Not owned; it points at the main screen inside delegate's navigation stack.
    app::MainScreen* main = nullptr;
};

TEST_F(SettingsTest, TheSideMenuOpensTheSettingsListOfFourRowsInOrder) {
    SettingsScreen* settings = openSettings();
    ASSERT_TRUE(settings);
    // Depth 2: the main screen with settings on top.
    EXPECT_EQ(nav()->depth(), 2u);
    EXPECT_EQ(barTitle(settings), "设置");
    auto* back = qobject_cast<toolkit::Button*>(settings->navigationItem().leftItem());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->text(), "返回");

    toolkit::TableView* table = settings->tableView();
    EXPECT_EQ(table->style(), toolkit::TableView::Style::Grouped);
    ASSERT_EQ(table->numberOfSections(), 1);
    ASSERT_EQ(table->numberOfRowsInSection(0), 4);
    const struct {
        Row row;
        const char* text;
    } rows[] = {
        {Row::Rate, "为本软件评分"}, {Row::Feedback, "意见反馈"}, {Row::About, "关于我们"}, {Row::Help, "帮助"}};
    for (const auto& r : rows) {
        // The Row value doubles as the row's index in section 0.
        const int index = static_cast<int>(r.row);
        toolkit::TableViewCell* cell = table->cellForRow({0, index});
        ASSERT_TRUE(cell) << r.text;
        EXPECT_EQ(cell->reuseIdentifier(), "Cell");
        EXPECT_EQ(cell->text(), r.text);
        EXPECT_FALSE(cell->image().isNull()) << r.text;
        EXPECT_EQ(cell->accessory(), toolkit::TableViewCell::Accessory::None);
        // Every row is 44 points high.
        EXPECT_EQ(table->rectForRow({0, index}).height(), 44);
    }
    // Rows sit right under the bar: one section gap, no header.
    EXPECT_EQ(table->rectForRow({0, 0}).top(), toolkit::TableView::kGroupedSectionGap);
    save("settings.png");

    // Back pops settings and returns to the main screen.
    tapOn(back);
    EXPECT_EQ(nav()->depth(), 1u);
    EXPECT_EQ(nav()->topViewController(), main);
}

// What a tap on each row does: the link handed to the desktop, or the page pushed.
TEST_F(SettingsTest, EachRowDoesItsActionAndLeavesNoRowSelected) {
    const struct {
        Row row;
        const char* link;  // handed to the desktop, or none
        bool pushesAboutPage;
        const char* pageTitle;  // the about page's own title
    } cases[] = {
        {Row::Rate,
         "itms-apps://itunes.apple.com/WebObjects/MZStore.woa/wa/viewContentsUserReviews"
         "?type=Purple+Software&id=987654321",
         false, ""},
        {Row::Feedback, "mailto:", false, ""},
        {Row::About, nullptr, true, ""},
        {Row::Help, nullptr, true, "帮助"},
    };
    // Each round reopens settings through the side menu and returns to the main screen at the end.
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.row));
        SettingsScreen* settings = openSettings();
        ASSERT_TRUE(settings);
        // Cleared after settings opens, so only the row's own link is counted.
        opener.opened.clear();
        toolkit::TableView* table = settings->tableView();
        tapOn(table->cellForRow({0, static_cast<int>(c.row)}));

        // The row's selection is cleared once its action runs.
        EXPECT_FALSE(table->indexPathForSelectedRow().has_value());
        EXPECT_FALSE(anAlertIsShown());
        if (c.link) {
            ASSERT_EQ(opener.opened.size(), 1);
            // The mail is checked by parts because its body carries this system's details.
            if (c.row == Row::Feedback)
                expectFeedbackMail(opener.opened[0], "feedback@tolvane.org");
            else
                EXPECT_EQ(opener.opened[0].toEncoded(), QByteArray(c.link));
            // Rows that hand over a link stay on the settings screen.
            EXPECT_EQ(nav()->topViewController(), settings);
        } else {
            EXPECT_TRUE(opener.opened.isEmpty());
        }
        // About and Help both push an AboutScreen with the same bar title; only the page's own
        // title differs.
        if (c.pushesAboutPage) {
            auto* page = qobject_cast<AboutScreen*>(nav()->topViewController());
            ASSERT_TRUE(page);
            EXPECT_EQ(nav()->depth(), 3u);
            EXPECT_EQ(barTitle(page), "关于我们");
            EXPECT_EQ(page->title(), c.pageTitle);
            EXPECT_EQ(page->versionLabel()->text(), "版本: v-1.0");
            // Popped without animation so the next lines see the new top at once.
            nav()->popViewController(false);
        }
        nav()->popViewController(false);
        ASSERT_EQ(nav()->topViewController(), main);
        // The side menu stayed open under the settings; close it for the next round.
        tapOn(main->logoButton());
    }
}

TEST_F(SettingsTest, TheAboutPageShowsTheBundlesFacts) {
    openSideMenuEntry(SideMenu::Entry::About);
    auto* page = qobject_cast<AboutScreen*>(nav()->topViewController());
    ASSERT_TRUE(page);
    EXPECT_EQ(barTitle(page), "关于我们");
    EXPECT_EQ(page->nameLabel()->text(), "Tolvane");
    EXPECT_EQ(page->versionLabel()->text(), "版本: v-1.0");
    EXPECT_EQ(page->makerLabel()->text(), "公司 : 时间账房");
    EXPECT_EQ(page->introductionHeading()->text(), "软件介绍");
    EXPECT_FALSE(page->introductionLabel()->text().isEmpty());
    // The introduction fits its frame.
    const QLabel* intro = page->introductionLabel();
    // The height needed at the current width is no more than the height given, so the text fits.
    EXPECT_LE(intro->heightForWidth(intro->width()), intro->height());
    // The maker's name from the bundle is text, never markup.
    EXPECT_EQ(page->makerLabel()->textFormat(), Qt::PlainText);
    save("about.png");

    auto* back = qobject_cast<toolkit::Button*>(page->navigationItem().leftItem());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->text(), "返回");
    tapOn(back);
    EXPECT_EQ(nav()->topViewController(), main);
    // Choosing an entry left the side menu open under the page.
    EXPECT_TRUE(main->sideMenu()->isVisible());
}

TEST_F(SettingsTest, FeedbackFromTheSideMenuClosesTheMenuFirstAndOpensTheMailLink) {
    // Empty until the hook runs, so "never opened" differs from "opened while the menu was
    // visible".
    std::optional<bool> menuOpenWhenTheMailStarted;
    // Records the side menu's visibility at the moment the link is handed over.
    opener.onOpen = [&] { menuOpenWhenTheMailStarted = main->sideMenu()->isVisible(); };
    openSideMenuEntry(SideMenu::Entry::Feedback);
    ASSERT_TRUE(menuOpenWhenTheMailStarted.has_value());
    EXPECT_FALSE(*menuOpenWhenTheMailStarted);
    ASSERT_EQ(opener.opened.size(), 1);
    expectFeedbackMail(opener.opened[0], "feedback@tolvane.org");
    EXPECT_FALSE(anAlertIsShown());
    EXPECT_EQ(nav()->topViewController(), main);
    EXPECT_TRUE(main->tableView()->isVisible());
}

TEST_F(SettingsTest, TheRecommendedAppsScreenShowsNoRowsAndTapsChangeNothing) {
    SettingsScreen* settings = openSettings();
    ASSERT_TRUE(settings);
    // Opened by a direct call, since no row of the settings list leads here.
    settings->openMoreApps();
    auto* more = qobject_cast<MoreAppsScreen*>(nav()->topViewController());
    ASSERT_TRUE(more);
    EXPECT_EQ(barTitle(more), "更多应用");
    // Two apps are listed even though their table is hidden.
    EXPECT_EQ(more->apps().size(), 2u);
    for (const auto& app : more->apps()) EXPECT_TRUE(app.link.endsWith("?mt=8")) << app.link.toStdString();
    EXPECT_FALSE(more->tableView()->isVisible());
    opener.opened.clear();
    // Taps at three heights on the page hand over no link and push nothing.
    for (int y : {30, 100, 180}) tapOn(more->view(), QPoint(160, y));
    EXPECT_TRUE(opener.opened.isEmpty());
    EXPECT_EQ(nav()->topViewController(), more);
    EXPECT_FALSE(more->tableView()->indexPathForSelectedRow().has_value());
    tapOn(more->navigationItem().leftItem());
    EXPECT_EQ(nav()->topViewController(), settings);
}

TEST(FeedbackMail, ResultMessages) {
    using FeedbackMail::Result;
    const struct {
        Result result;
        const char* message;
    } cases[] = {
        {Result::Saved, "邮件保存成功"},
        {Result::Sent, "邮件发送成功"},
        {Result::Failed, "邮件发送失败"},
        {Result::Cancelled, ""},
    };
    // Cancelled maps to an empty message.
    for (const auto& c : cases) EXPECT_EQ(FeedbackMail::resultMessage(c.result), c.message);
}

// Spaces become %20 and the newline %0A. A ? or = inside the address is escaped, so it cannot
// start a query. Non-ASCII characters in the address are percent-escaped byte by byte.
TEST(FeedbackMail, TheMailLinkIsPercentEscaped) {
    const struct {
        const char* address;
        const char* link;
    } cases[] = {
        {"feedback@tolvane.org", "mailto:feedback@tolvane.org?subject=Tolvane%201.0&body=a%0Ab"},
        {"first.last+tolvane@mail.example.com",
         "mailto:first.last+tolvane@mail.example.com?subject=Tolvane%201.0&body=a%0Ab"},
        {"", "mailto:?subject=Tolvane%201.0&body=a%0Ab"},
        // Refused when read from the bundle; escaped all the same if it got here.
        {"a@b.org?bcc=c@d.org", "mailto:a@b.org%3Fbcc%3Dc@d.org?subject=Tolvane%201.0&body=a%0Ab"},
        {"反馈@b.org", "mailto:%E5%8F%8D%E9%A6%88@b.org?subject=Tolvane%201.0&body=a%0Ab"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FeedbackMail::mailLink(c.address, "Tolvane 1.0", "a\nb").toEncoded(), QByteArray(c.link));
    // Nothing the system says can end the subject or the body early.
    EXPECT_EQ(FeedbackMail::mailLink("a@b.org", "x&bcc=c@d.org", "y#z").toEncoded(),
              "mailto:a@b.org?subject=x%26bcc%3Dc%40d.org&body=y%23z");
}

// Where the desktop has no mail program, the mail is not handed over to be
// dropped: an alert says so and shows where to write.
TEST_F(SettingsTest, WithoutAMailProgramAnAlertSaysSoAndShowsTheAddress) {
    // A second set of XDG folders, with no mail program, set up under "bare" for this test. Being
    // a local, it is destroyed before the fixture's members.
    DesktopFolders none{home.root() / "bare", DesktopFolders::Mail::None};
    // Both routes to feedback, from the side menu and from the settings row, must show the alert.
    for (const bool fromSideMenu : {true, false}) {
        SCOPED_TRACE(fromSideMenu);
        if (fromSideMenu) {
            openSideMenuEntry(SideMenu::Entry::Feedback);
        } else {
            SettingsScreen* settings = openSettings();
            ASSERT_TRUE(settings);
            tapOn(settings->tableView()->cellForRow({0, static_cast<int>(Row::Feedback)}));
        }
        EXPECT_TRUE(opener.opened.isEmpty());
        toolkit::Alert* said = nullptr;
        for (auto* alert : window()->findChildren<toolkit::Alert*>())
            if (alert->isVisible()) said = alert;
        ASSERT_TRUE(said);
        EXPECT_EQ(said->title(), "没有找到邮件程序");
        EXPECT_TRUE(said->message().contains("feedback@tolvane.org")) << said->message().toStdString();
        if (!fromSideMenu) save("feedback-no-mail-program.png");
        // The first button is clicked so the next round starts without this alert.
        said->clickButton(0);
    }
    // Pops the settings screen left by the second round.
    nav()->popViewController(false);
}

TEST(StoreReview, TheReviewLink) {
    const struct {
        const char* host;
        const char* id;
        const char* link;
    } cases[] = {
        {"itunes.apple.com", "987654321",
         "itms-apps://itunes.apple.com/WebObjects/MZStore.woa/wa/viewContentsUserReviews"
         "?type=Purple+Software&id=987654321"},
        {"itunes.apple.com", "", ""},
        {"", "987654321", ""},
    };
    // An empty host or an empty id gives an empty link.
    for (const auto& c : cases) EXPECT_EQ(StoreReview::reviewLink(c.host, c.id).toEncoded(), QByteArray(c.link));
}

// The shipped Info.plist names no store: "为本软件评分" says why nothing opens.
TEST(StoreReview, WithNoStoreInTheBundleRatingSaysWhyNothingOpens) {
    // No fixture here: with no packaged resources, the shipped Info.plist is read.
    testsupport::TestHome home;
    model::EventStore::instance().closeConnection();
    app::AppDelegate delegate;
    ASSERT_TRUE(delegate.didFinishLaunching());
    Opener opener;
    // Only itms-apps is redirected, the scheme a review link would use.
    QDesktopServices::setUrlHandler("itms-apps", &opener, "open");
    EXPECT_EQ(StoreReview::open(), StoreReview::Rating::NoStore);
    EXPECT_TRUE(opener.opened.isEmpty());
    // Removed before the assertions below, so a failure cannot leave the handler pointing at this
    // local opener.
    QDesktopServices::unsetUrlHandler("itms-apps");
    // The alert is shown on the delegate's window.
    toolkit::Alert* said = delegate.window()->findChild<toolkit::Alert*>();
    ASSERT_TRUE(said);
    EXPECT_TRUE(said->isVisible());
    EXPECT_EQ(said->title(), "无法评分");
    EXPECT_EQ(said->message(), "这一版没有在应用商店里的页面, 所以没有地方可以评分。");
    // The store connection is closed again so later tests start without it.
    model::EventStore::instance().closeConnection();
}

}  // namespace
}  // namespace tolvane::settings

#include "SettingsScreenTests.moc"
