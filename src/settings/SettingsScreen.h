#pragma once

#include <QString>

#include "ui/TableScreen.h"

namespace tolvane::settings {

// The settings list, pushed from the side menu: one grouped section of four
// fixed rows, rating the application, the feedback mail, the about page and
// help (the same page). A tap deselects the row, then does the row's action.
class SettingsScreen : public ui::TableScreen {
    Q_OBJECT
public:
    enum class Row { Rate, Feedback, About, Help };
    static constexpr int kRowCount = 4;

    explicit SettingsScreen(QObject* parent = nullptr);

    // The image name and text of a row.
    static QString imageName(Row row);
    static QString text(Row row);

    void rate();
    void sendFeedback();
    void openAbout();
    void openHelp();
    // Not on the list; kept for the recommended applications.
    void openMoreApps();

    int numberOfSectionsInTableView(toolkit::TableView& table) override;
    int numberOfRowsInSection(toolkit::TableView& table, int section) override;
    toolkit::TableViewCell* cellForRowAtIndexPath(toolkit::TableView& table, const toolkit::IndexPath& path) override;
    int heightForRowAtIndexPath(toolkit::TableView& table, const toolkit::IndexPath& path) override;
    void didSelectRowAtIndexPath(toolkit::TableView& table, const toolkit::IndexPath& path) override;

protected:
    void viewDidLoad() override;

private:
    void popBack();
};

}  // namespace tolvane::settings
