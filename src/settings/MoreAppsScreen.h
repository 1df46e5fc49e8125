#pragma once

#include <QString>
#include <vector>

#include "ui/TableScreen.h"

namespace tolvane::settings {

// Other applications to recommend. The list is kept but not shown: the screen
// hides its table, so a person sees only the title "更多应用" on white, and a
// tap where a row would be changes nothing.
class MoreAppsScreen : public ui::TableScreen {
    Q_OBJECT
public:
    struct RecommendedApp {
        QString name;
        QString description;
        QString image;  // among the application's images, a ".png" name
        QString link;   // the store page, ending in "?mt=8"
    };

    explicit MoreAppsScreen(QObject* parent = nullptr);

    const std::vector<RecommendedApp>& apps() const { return apps_; }

    int numberOfRowsInSection(toolkit::TableView& table, int section) override;
    toolkit::TableViewCell* cellForRowAtIndexPath(toolkit::TableView& table, const toolkit::IndexPath& path) override;
    int heightForRowAtIndexPath(toolkit::TableView& table, const toolkit::IndexPath& path) override;
    void didSelectRowAtIndexPath(toolkit::TableView& table, const toolkit::IndexPath& path) override;

protected:
    void viewDidLoad() override;

private:
    void popBack();

    std::vector<RecommendedApp> apps_;
};

}  // namespace tolvane::settings
