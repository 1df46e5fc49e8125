/*
 * Builds the feedback mail's subject, body and mailto link from the bundle's version and address
 * and from the running system. send() hands that link to the desktop or, failing that, shows an
 * alert with the address. Every text a person sees goes through translated() under the
 * "FeedbackMail" context, which matches the QT_TRANSLATE_NOOP marks that let the translation tools
 * collect them.
 */
#include "settings/FeedbackMail.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QSysInfo>

#include "platform/BundleFacts.h"
#include "platform/DesktopHandlers.h"
#include "toolkit/Alert.h"

namespace tolvane::settings::FeedbackMail {

namespace {
QString translated(const char* text) { return QCoreApplication::translate("FeedbackMail", text); }
}  // namespace

QString resultMessage(Result result) {
    switch (result) {
    case Result::Saved: return translated(QT_TRANSLATE_NOOP("FeedbackMail", "邮件保存成功"));
    case Result::Sent: return translated(QT_TRANSLATE_NOOP("FeedbackMail", "邮件发送成功"));
    case Result::Failed: return translated(QT_TRANSLATE_NOOP("FeedbackMail", "邮件发送失败"));
    // A cancelled mail falls out of the switch to the empty string.
    case Result::Cancelled: break;
    }
    return {};
}

QString subject(const std::string& version) {
    return translated(QT_TRANSLATE_NOOP("FeedbackMail", "%1 %2 意见反馈"))
        .arg(QStringLiteral("Tolvane"), QString::fromStdString(version));
}

QString body(const std::string& version) {
    // Three empty lines leave room to write. Then the "-- " line opens the conventional signature
    // block that holds the version and system facts.
    return QStringLiteral("\n\n\n-- \n%1\n%2\n")
        .arg(translated(QT_TRANSLATE_NOOP("FeedbackMail", "版本: Tolvane %1")).arg(QString::fromStdString(version)),
             translated(QT_TRANSLATE_NOOP("FeedbackMail", "系统: %1 (%2 %3, %4)"))
                 .arg(QSysInfo::prettyProductName(), QSysInfo::kernelType(), QSysInfo::kernelVersion(),
                      QSysInfo::currentCpuArchitecture()));
}

QUrl mailLink(const std::string& address, const QString& subject, const QString& body) {
    // "@" joins the address. Everything else outside the unreserved characters
    // is escaped, so no fact from the bundle or the system can add a header to the mail.
    QByteArray link = "mailto:" + QUrl::toPercentEncoding(QString::fromStdString(address), "@!$'*+");
    link += "?subject=" + QUrl::toPercentEncoding(subject);
    link += "&body=" + QUrl::toPercentEncoding(body);
    // StrictMode parses the already percent-encoded bytes as they are, so nothing in the subject
    // or body is read as URL syntax.
    return QUrl::fromEncoded(link, QUrl::StrictMode);
}

Delivery send() {
    const platform::BundleFacts facts = platform::BundleFacts::current();
    const std::string& address = facts.feedbackAddress();
    // The desktop drops a mail link it has no program for without a word: ask first.
    if (platform::DesktopHandlers::hasHandlerFor("x-scheme-handler/mailto") &&
        QDesktopServices::openUrl(mailLink(address, subject(facts.version()), body(facts.version()))))
        return Delivery::Opened;
    // A handler that exists but makes openUrl() return false also reaches this alert. Without an
    // address, the alert names the missing setting; otherwise it gives the address to write to by
    // hand.
    const QString where = address.empty()
                              ? translated(QT_TRANSLATE_NOOP(
                                    "FeedbackMail", "这一版没有设定意见反馈的地址 (Info.plist 里的 FeedbackAddress)。"))
                              : translated(QT_TRANSLATE_NOOP("FeedbackMail", "请用您的邮件程序写信到:\n%1"))
                                    .arg(QString::fromStdString(address));
    auto* alert = new toolkit::Alert(translated(QT_TRANSLATE_NOOP("FeedbackMail", "没有找到邮件程序")), where, {},
                                     translated(QT_TRANSLATE_NOOP("FeedbackMail", "确定")));
    alert->show();
    return Delivery::NoMailProgram;
}

}  // namespace tolvane::settings::FeedbackMail
