#include "settings/StoreReview.h"

#include <QDesktopServices>

#include "platform/BundleFacts.h"
#include "platform/Log.h"

namespace tolvane::settings::StoreReview {

QUrl reviewLink(const std::string& host, const std::string& storeId) {
    if (host.empty() || storeId.empty()) return {};
    QByteArray link = "itms-apps://" + QUrl::toPercentEncoding(QString::fromStdString(host), ".-");
    link += "/WebObjects/MZStore.woa/wa/viewContentsUserReviews?type=Purple+Software&id=";
    link += QUrl::toPercentEncoding(QString::fromStdString(storeId));
    return QUrl::fromEncoded(link, QUrl::StrictMode);
}

bool open() {
    const platform::BundleFacts facts = platform::BundleFacts::current();
    const QUrl link = reviewLink(facts.storeHost(), facts.storeId());
    if (link.isEmpty()) {
        platform::log("settings: no store to rate in (AppStoreHost and AppStoreId in Info.plist)");
        return false;
    }
    return QDesktopServices::openUrl(link);
}

}  // namespace tolvane::settings::StoreReview
