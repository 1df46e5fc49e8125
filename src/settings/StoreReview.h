#pragma once

#include <QUrl>
#include <string>

// Rating the application in its store: the review page's link, handed to the
// desktop, which leaves the program for whatever opens "itms-apps" links.
namespace tolvane::settings::StoreReview {

// What became of the rating.
enum class Rating {
    Opened,
    NoStore,    // the bundle names no store page (AppStoreId is unset)
    NotOpened,  // the desktop has nothing that opens the store's link
};

// "itms-apps://HOST/WebObjects/MZStore.woa/wa/viewContentsUserReviews?type=Purple+Software&id=ID";
// an empty link when the host or the identifier is missing (the bundle facts
// are checked when they are read).
QUrl reviewLink(const std::string& host, const std::string& storeId);

// Hands the link for the bundle's store host and identifier to the desktop;
// when there is none, or the desktop cannot open it, an alert says why.
Rating open();

}  // namespace tolvane::settings::StoreReview
