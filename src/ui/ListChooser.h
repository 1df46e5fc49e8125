#pragma once

#include <string>
#include <vector>

#include "toolkit/TableView.h"
#include "ui/Screen.h"

namespace tolvane::ui {

// One item of the list chooser: the text shown and what the opener knows it by.
struct ListItem {
    std::string name;
    std::string id;

    bool operator==(const ListItem&) const = default;
};

class ListChooserDelegate {
public:
    virtual ~ListChooserDelegate() = default;
    virtual void listChooserDidChoose(const ListItem& item, int tag) = 0;
};

// A screen listing items by their name; choosing one reports it together with
// the number the opener gave (tag) and pops the screen.
class ListChooser : public Screen, public toolkit::TableViewDataSource, public toolkit::TableViewDelegate {
    Q_OBJECT
public:
    static constexpr int kTableTop = 64;

    explicit ListChooser(QObject* parent = nullptr);

    std::vector<ListItem> items;
    int tag = 0;
    void setDelegate(ListChooserDelegate* delegate) { delegate_ = delegate; }

    toolkit::TableView* tableView();

    int numberOfRowsInSection(toolkit::TableView& tableView, int section) override;
    toolkit::TableViewCell* cellForRowAtIndexPath(toolkit::TableView& tableView,
                                                  const toolkit::IndexPath& indexPath) override;
    int heightForRowAtIndexPath(toolkit::TableView& tableView, const toolkit::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(toolkit::TableView& tableView, const toolkit::IndexPath& indexPath) override;

protected:
    void viewDidLoad() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    toolkit::TableView* table_ = nullptr;
    ListChooserDelegate* delegate_ = nullptr;
};

}  // namespace tolvane::ui
