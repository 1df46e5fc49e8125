#pragma once

#include <map>
#include <string>
#include <vector>

#include "toolkit/TableView.h"
#include "ui/Screen.h"

namespace tolvane::ui {

// One item of the list chooser: a dictionary of texts with at least "name".
using SelectItem = std::map<std::string, std::string>;

class SelectDelegate {
public:
    virtual ~SelectDelegate() = default;
    virtual void didSelected(const SelectItem& item, int index) = 0;
};

// A screen listing items by their "name"; choosing one reports it together with
// the number the opener gave (index) and pops the screen.
class ListChooser : public Screen,
                             public toolkit::TableViewDataSource,
                             public toolkit::TableViewDelegate {
    Q_OBJECT
public:
    static constexpr int kTableTop = 64;

    explicit ListChooser(QObject* parent = nullptr);

    std::vector<SelectItem> selectArray;
    int index = 0;
    void setDelegate(SelectDelegate* delegate) { delegate_ = delegate; }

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
    toolkit::TableView* _selectedTableView = nullptr;
    SelectDelegate* delegate_ = nullptr;
};

}  // namespace tolvane::ui
