#pragma once

#include <QColor>
#include <QHash>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>
#include <compare>

class QTimer;
#include <map>
#include <optional>
#include <vector>

#include "toolkit/TableViewCell.h"

namespace tolvane::toolkit {

class TableView;

// A row: its section and its place in the section.
struct IndexPath {
    int section = 0;
    int row = 0;
    friend auto operator<=>(const IndexPath&, const IndexPath&) = default;
};

// Space kept free above and below the content (the pull-to-refresh header and the
// load-more footer hold the list open with it).
struct ContentInset {
    double top = 0;
    double bottom = 0;
    friend bool operator==(const ContentInset&, const ContentInset&) = default;
};

// Where the rows come from. Held without owning.
class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual int numberOfSectionsInTableView(TableView& /*tableView*/) { return 1; }
    virtual int numberOfRowsInSection(TableView& tableView, int section) = 0;
    // Usually tableView.dequeueReusableCell(id) or, when that gives nothing, a
    // new cell with that identifier; the table takes the cell.
    virtual TableViewCell* cellForRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) = 0;
};

// What the table tells its owner and asks of it. Held without owning.
class TableViewDelegate {
public:
    virtual ~TableViewDelegate() = default;
    virtual int heightForRowAtIndexPath(TableView& /*tableView*/, const IndexPath& /*indexPath*/) { return 44; }
    // Whether a press on the row highlights it; a row that may not be
    // highlighted is not selected by that press either.
    virtual bool shouldHighlightRowAtIndexPath(TableView& /*tableView*/, const IndexPath& /*indexPath*/) {
        return true;
    }
    // A tap on a row: the row is now selected; owners usually deselect it again.
    virtual void didSelectRowAtIndexPath(TableView& /*tableView*/, const IndexPath& /*indexPath*/) {}
    // Every change of the content offset, by dragging, the wheel or by code.
    virtual void scrollViewDidScroll(TableView& /*tableView*/) {}
    // The pointer let go of a drag. The list does not coast after a drag here,
    // so willDecelerate is always false; out-of-range offsets spring back.
    virtual void scrollViewDidEndDragging(TableView& /*tableView*/, bool /*willDecelerate*/) {}
};

// A vertically scrolling list of rows, standing in for the phone's table.
//
// Only the rows in view exist as widgets: a row that scrolls off goes back to
// a pool under its cell's reuse identifier and comes out again through
// dequeueReusableCell(). The user drags the content with the pointer like a
// finger: it follows the pointer, can be pulled past either end with
// resistance (it moves half as far as the pointer there) and springs back on
// release unless the content inset holds it. The wheel scrolls within range.
//
// Coordinates: the content starts at y 0 with the header view, then the rows.
// contentOffset() is the content y shown at the table's top edge; it is
// negative while pulled down past the top. Widgets added with
// addContentSubview() are placed in content coordinates and scroll with rows.
class TableView : public QWidget {
    Q_OBJECT
public:
    enum class Style { Plain, Grouped };

    static constexpr double kEdgeResistance = 0.5;
    static constexpr int kDragStartDistance = 10;
    // Grouped tables: the gap before each section (and after the last) and the
    // rows' inset from the sides.
    static constexpr int kGroupedSectionGap = 20;
    static constexpr int kGroupedSideInset = 10;

    explicit TableView(Style style = Style::Plain, QWidget* parent = nullptr);
    ~TableView() override;

    Style style() const { return style_; }

    void setDataSource(TableViewDataSource* dataSource) { dataSource_ = dataSource; }
    void setDelegate(TableViewDelegate* delegate) { delegate_ = delegate; }

    // Asks the data source for everything again; visible cells go to the pool first.
    // A table that was never reloaded does so when it is first shown.
    void reloadData();
    // A free cell of that identifier, prepared for reuse, or null.
    TableViewCell* dequeueReusableCell(const QString& identifier);

    // Shown above the first row and scrolled with the rows; the table takes it and
    // deletes the previous one. Its height is kept, its width follows the table.
    void setTableHeaderView(QWidget* header);
    QWidget* tableHeaderView() const { return header_; }

    // A widget that scrolls with the content, at a frame in content coordinates.
    // The table takes it.
    void addContentSubview(QWidget* view, const QRect& frame);
    void setContentSubviewFrame(QWidget* view, const QRect& frame);
    QRect contentSubviewFrame(const QWidget* view) const;

    double contentOffset() const { return offset_; }
    // Animated: slides there over 0.3 s.
    void setContentOffset(double y, bool animated = false);
    void scrollToTop(bool animated = true) { setContentOffset(-inset_.top, animated); }
    ContentInset contentInset() const { return inset_; }
    // Over `seconds` when given. When the user is not dragging, an offset the new
    // inset no longer allows is brought back into range.
    void setContentInset(const ContentInset& inset, double seconds = 0);
    // Header plus rows (plus section gaps when grouped).
    QSize contentSize() const { return QSize(width(), contentHeight_); }
    bool isDragging() const { return dragging_; }

    void setScrollEnabled(bool enabled) { scrollEnabled_ = enabled; }
    bool isScrollEnabled() const { return scrollEnabled_; }
    void setShowsSeparators(bool shows);
    bool showsSeparators() const { return separators_; }
    void setShowsVerticalScrollIndicator(bool shows) { showsIndicator_ = shows; }
    bool showsVerticalScrollIndicator() const { return showsIndicator_; }
    // White for plain tables, light grey for grouped ones; transparent shows
    // what lies behind the table.
    void setBackgroundColor(const QColor& color);
    QColor backgroundColor() const { return background_; }

    int numberOfSections() const { return static_cast<int>(sections_.size()); }
    int numberOfRowsInSection(int section) const;
    // The row's frame in content coordinates.
    QRect rectForRow(const IndexPath& indexPath) const;
    // The row under a point of the table (table coordinates), if any.
    std::optional<IndexPath> indexPathForRowAt(QPoint point) const;
    // The cell now showing the row, or null when the row is not in view.
    TableViewCell* cellForRow(const IndexPath& indexPath) const;
    std::vector<IndexPath> visibleRows() const;

    std::optional<IndexPath> indexPathForSelectedRow() const { return selected_; }
    void selectRow(const IndexPath& indexPath);
    void deselectRow(const IndexPath& indexPath, bool animated);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct Row {
        IndexPath path;
        int y = 0;
        int height = 0;
    };
    struct Section {
        int firstRow = 0;  // into rows_
        int count = 0;
    };

    void computeRows();
    void layoutContent();
    // Back to the pool; `hide` false leaves it on screen for the caller to hide.
    void recycle(const IndexPath& path, bool hide = true);
    int rowIndex(const IndexPath& path) const;
    QRect cellFrame(const Row& row) const;
    double minOffset() const;
    double maxOffset() const;
    void applyOffset(double y);
    double resisted(double raw) const;
    double unresisted(double offset) const;
    void applyInset(const ContentInset& inset);
    void springBack();
    void beginDrag();
    void dragTo(double pointerY);
    void endDrag();
    void cancelPressIn(QWidget* receiver);
    void flashIndicator();
    void placeIndicator();

    Style style_;
    TableViewDataSource* dataSource_ = nullptr;
    TableViewDelegate* delegate_ = nullptr;

    std::vector<Section> sections_;
    std::vector<Row> rows_;
    int contentHeight_ = 0;
    std::map<IndexPath, TableViewCell*> visible_;
    QHash<QString, std::vector<TableViewCell*>> pool_;
    QPointer<QWidget> header_;
    std::vector<std::pair<QPointer<QWidget>, QRect>> contentSubviews_;
    std::optional<IndexPath> selected_;

    bool loaded_ = false;
    double offset_ = 0;
    ContentInset inset_;
    bool scrollEnabled_ = true;
    bool separators_ = true;
    bool showsIndicator_ = true;
    QColor background_;
    QWidget* indicator_;
    QTimer* indicatorTimer_;

    // The pointer: a press anywhere over the table, by way of its rows' widgets too.
    bool tracking_ = false;
    bool dragging_ = false;
    bool settling_ = false;  // springing back or sliding to an offset
    bool cancelling_ = false;
    QPointF pressGlobal_;
    quint64 pressTimestamp_ = 0;
    QPointer<QWidget> pressReceiver_;
    std::optional<IndexPath> pressedRow_;
    double dragStartRaw_ = 0;
    // A newer scroll or inset change makes the animations still running stale.
    unsigned scrollGeneration_ = 0;
    unsigned insetGeneration_ = 0;
};

}  // namespace tolvane::toolkit
