#pragma once

#include <QString>
#include <QUrl>
#include <string>

// The feedback mail, started alike from the settings list and the side menu.
//
// A desktop has no mail composer inside the program, so the mail goes through
// the person's own mail program: a "mailto:" link to the bundle's feedback
// address (FeedbackAddress in Info.plist), its subject the program and its
// version, its body the version and the system for the person to write above.
// Where the desktop has no mail program an alert says so and shows the
// address. The composer's result texts stay here so that they are right the
// day a composer exists.
namespace tolvane::settings::FeedbackMail {

enum class Result { Cancelled, Saved, Sent, Failed };

// What became of the mail.
enum class Delivery { Opened, NoMailProgram };

// The alert message for a composer's result; empty for a cancelled mail, which
// is not remarked on.
QString resultMessage(Result result);

// "Tolvane 1.0.0 意见反馈".
QString subject(const std::string& version);
// Room to write, then the facts that help to answer: the version and the system.
QString body(const std::string& version);

// "mailto:" the address, with the subject and the body, every part
// percent-escaped in UTF-8. An empty address leaves the recipient for the
// person to fill in.
QUrl mailLink(const std::string& address, const QString& subject, const QString& body);

// Hands the mail for the bundle's feedback address to the desktop's mail
// program; with none (or a desktop that refuses the link) shows the alert that
// says so instead. Answers which it was.
Delivery send();

}  // namespace tolvane::settings::FeedbackMail
