#pragma once

#include <QString>

#include "ui/Screen.h"

class QLabel;

namespace tolvane::settings {

// The information page: the icon, the name, the version line, the maker line
// and a short introduction, all fixed. Whoever opens it may give it a title of
// its own ("帮助" from the help row); the bar shows "关于我们" either way.
class AboutScreen : public ui::Screen {
    Q_OBJECT
public:
    explicit AboutScreen(QObject* parent = nullptr);

    void setTitle(const QString& title) { title_ = title; }
    const QString& title() const { return title_; }

    // What a person reads there, for the tests.
    QLabel* nameLabel() const { return nameLabel_; }
    QLabel* versionLabel() const { return versionLabel_; }
    QLabel* makerLabel() const { return makerLabel_; }
    QLabel* introductionHeading() const { return introductionHeading_; }
    QLabel* introductionLabel() const { return introductionLabel_; }

protected:
    void viewDidLoad() override;

private:
    void addHeaderView();
    void addContext();
    void popBack();

    QString title_;
    QLabel* nameLabel_ = nullptr;
    QLabel* versionLabel_ = nullptr;
    QLabel* makerLabel_ = nullptr;
    QLabel* introductionHeading_ = nullptr;
    QLabel* introductionLabel_ = nullptr;
};

}  // namespace tolvane::settings
