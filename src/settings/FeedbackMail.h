#pragma once

#include <QString>
#include <QUrl>
#include <string>

// The feedback mail, started alike from the settings list and the side menu.
//
// A desktop has no mail composer inside the program, so the mail always goes
// through the person's own mail program: a "mailto:" link handed to the
// desktop's opener, with nothing said afterwards. The composer's result texts
// stay here so that they are right the day a composer exists.
namespace tolvane::settings::FeedbackMail {

enum class Result { Cancelled, Saved, Sent, Failed };

// The alert message for a composer's result; empty for a cancelled mail, which
// is not remarked on.
QString resultMessage(Result result);

// "mailto:" the address, with the subject "my email!" and the body
// "email body!", every part percent-escaped in UTF-8. An empty address leaves the
// recipient for the person to fill in.
QUrl fallbackLink(const std::string& address);

// Hands the fallback link for the bundle's feedback address to the desktop.
// Answers whether the desktop took it.
bool send();

}  // namespace tolvane::settings::FeedbackMail
