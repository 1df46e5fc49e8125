/*
 * Builds the store's review-page link from the bundle's store host and identifier and asks the
 * desktop to open it. open reports the outcome as a Rating and, for every outcome but Opened,
 * shows an alert with a single acknowledge button and no delegate.
 */
#include "settings/StoreReview.h"

#include <QCoreApplication>
#include <QDesktopServices>

#include "platform/BundleFacts.h"
#include "platform/Log.h"
#include "toolkit/Alert.h"

namespace tolvane::settings::StoreReview {

namespace {
QString translated(const char* text) { return QCoreApplication::translate("StoreReview", text); }
}  // namespace

QUrl reviewLink(const std::string& host, const std::string& storeId) {
    if (host.empty() || storeId.empty()) return {};
    // The host is percent-encoded with dots and hyphens left as they are and the identifier fully,
    // so a space in either becomes %20 before the whole link is parsed in StrictMode.
    QByteArray link = "itms-apps://" + QUrl::toPercentEncoding(QString::fromStdString(host), ".-");
    link += "/WebObjects/MZStore.woa/wa/viewContentsUserReviews?type=Purple+Software&id=";
    link += QUrl::toPercentEncoding(QString::fromStdString(storeId));
    return QUrl::fromEncoded(link, QUrl::StrictMode);
}

Rating open() {
    const platform::BundleFacts facts = platform::BundleFacts::current();
    const QUrl link = reviewLink(facts.storeHost(), facts.storeId());
    // Opened stays only when a link exists and the desktop accepted it.
    Rating rating = Rating::Opened;
    if (link.isEmpty()) {
        platform::log("settings: no store to rate in (AppStoreHost and AppStoreId in Info.plist)");
        rating = Rating::NoStore;
    } else if (!QDesktopServices::openUrl(link)) {
        rating = Rating::NotOpened;
    }
    if (rating == Rating::Opened) return rating;
    // A tap that does nothing visible would look like a fault of the program.
    auto* alert = new toolkit::Alert(
        translated(QT_TRANSLATE_NOOP("StoreReview", "无法评分")),
        rating == Rating::NoStore
            ? translated(QT_TRANSLATE_NOOP("StoreReview", "这一版没有在应用商店里的页面, 所以没有地方可以评分。"))
            : translated(QT_TRANSLATE_NOOP("StoreReview", "这台电脑上没有能打开应用商店链接的程序。")),
        {}, translated(QT_TRANSLATE_NOOP("StoreReview", "确定")));
    alert->show();
    return rating;
}

}  // namespace tolvane::settings::StoreReview
