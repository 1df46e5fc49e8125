#include "settings/FeedbackMail.h"

#include <QCoreApplication>
#include <QDesktopServices>

#include "platform/BundleFacts.h"

namespace tolvane::settings::FeedbackMail {

QString resultMessage(Result result) {
    switch (result) {
    case Result::Saved: return QCoreApplication::translate("FeedbackMail", "邮件保存成功");
    case Result::Sent: return QCoreApplication::translate("FeedbackMail", "邮件发送成功");
    case Result::Failed: return QCoreApplication::translate("FeedbackMail", "邮件发送失败");
    case Result::Cancelled: break;
    }
    return {};
}

QUrl fallbackLink(const std::string& address) {
    // "@" joins the address; "!" may stand in a query as it is. Everything else
    // outside the unreserved characters is escaped, so no fact from the bundle
    // can add a header to the mail.
    QByteArray link = "mailto:" + QUrl::toPercentEncoding(QString::fromStdString(address), "@!$'*+");
    link += "?subject=" + QUrl::toPercentEncoding(QStringLiteral("my email!"), "!");
    link += "&body=" + QUrl::toPercentEncoding(QStringLiteral("email body!"), "!");
    return QUrl::fromEncoded(link, QUrl::StrictMode);
}

bool send() { return QDesktopServices::openUrl(fallbackLink(platform::BundleFacts::current().feedbackAddress())); }

}  // namespace tolvane::settings::FeedbackMail
