/*
 * Checks that AppDelegate::showUpdateOffer shows an alert with the offer's title, message and two
 * buttons, and that only the second button opens the offer's link. Opener is registered as the
 * http handler through QDesktopServices, so opening a link records the URL instead of handing it
 * to the desktop. The offer is shown twice: button 0 first, then button 1. After each press the
 * count of opened links equals the index pressed, 0 and then 1.
 */
#include <QDesktopServices>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include "analytics/TallyUpdateCheck.h"
#include "app/AppDelegate.h"
#include "model/EventStore.h"
#include "support/TestHome.h"
#include "toolkit/Alert.h"
#include "toolkit/Window.h"

namespace tolvane::app {
namespace {

// Stands in for the desktop's opener: remembers the links it was asked to open.
class Opener : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public Q_SLOTS:
    // Must be a slot, since setUrlHandler calls it by the name "open". That is why the class has
    // Q_OBJECT and the file includes its moc output.
    void open(const QUrl& url) { opened.push_back(url); }
};

TEST(UpdateOffer, TheAlertOffersTheStoreAndOpensTheLink) {
    testsupport::TestHome home;
    model::EventStore::instance().closeConnection();
    AppDelegate delegate;
    delegate.didFinishLaunching();
    Opener opener;
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &opener, "open");

    analytics::TallyUpdateCheck::Offer offer;
    offer.title = "有可用的新版本2.0";
    offer.message = "修复了一些问题";
    offer.cancelTitle = "忽略此版本";
    offer.acceptTitle = "访问 Store";
    offer.link = "http://example.org/tolvane";
    for (int accept : {0, 1}) {
        AppDelegate::showUpdateOffer(offer);
        toolkit::Alert* alert = nullptr;
        for (auto* shown : delegate.window()->findChildren<toolkit::Alert*>())
            if (shown->isVisible()) alert = shown;
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title(), "有可用的新版本2.0");
        EXPECT_EQ(alert->message(), "修复了一些问题");
        EXPECT_EQ(alert->buttonTitles(), (QStringList{"忽略此版本", "访问 Store"}));
        alert->clickButton(accept);
        QCoreApplication::processEvents();
        EXPECT_EQ(opener.opened.size(), accept);
    }
    ASSERT_EQ(opener.opened.size(), 1);
    EXPECT_EQ(opener.opened[0], QUrl(QStringLiteral("http://example.org/tolvane")));
    // The handler is process-wide, so it is removed before the test ends.
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    model::EventStore::instance().closeConnection();
}

}  // namespace
}  // namespace tolvane::app

#include "UpdateOfferTests.moc"
