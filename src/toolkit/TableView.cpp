/*
 * Shows a vertical list of cells whose positions are worked out up front: computeRows stores each
 * row's y and height in rows_, and each section's first row and count in sections_. layoutContent
 * places the header, the content subviews and the cells for the current offset. Cells that leave
 * view go back to a pool keyed by reuse identifier, and the data source is asked only for rows
 * newly in view. An application-wide event filter turns mostly vertical drags into scrolling, with
 * resistance past the edges and a spring back on release. Presses that land on a row's own area
 * select it through mousePressEvent and mouseReleaseEvent. settling_ marks a list on its way back
 * to rest; scrollGeneration_ and insetGeneration_ silence stale animations, and every offset
 * change flashes the scroll indicator.
 */
#include "toolkit/TableView.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "toolkit/Animation.h"
#include "toolkit/PressCancel.h"
#include "toolkit/Style.h"

namespace tolvane::toolkit {

namespace {
// Length of animated scrolls and of the spring back after a drag.
constexpr double kSettleSeconds = 0.3;
// The indicator stays up this long after the last offset change.
constexpr int kIndicatorMs = 600;
// One wheel notch moves the list by about a row.
constexpr double kWheelStep = 40;
}  // namespace

// The grouped style gets a light grey background, the plain style white.
TableView::TableView(Style style, QWidget* parent)
    : QWidget(parent)
    , style_(style)
    , background_(style == Style::Grouped ? rgb(0xEFEFF4) : QColor(Qt::white))
    , indicator_(new QWidget(this))
    , indicatorTimer_(new QTimer(this)) {
    indicator_->setAttribute(Qt::WA_StyledBackground);
    // The indicator lets presses through to the cells beneath it.
    indicator_->setAttribute(Qt::WA_TransparentForMouseEvents);
    indicator_->setStyleSheet(QStringLiteral("background: rgba(0, 0, 0, 90); border-radius: 1px;"));
    indicator_->hide();
    indicatorTimer_->setSingleShot(true);
    indicatorTimer_->setInterval(kIndicatorMs);
    // Each flash restarts the timer; a timeout that arrives mid-drag leaves the indicator shown.
    connect(indicatorTimer_, &QTimer::timeout, this, [this] {
        if (!dragging_) indicator_->hide();
    });
    // A drag that starts on a row's button or label still scrolls the list, so
    // the table watches the pointer on its way to any widget inside it.
    qApp->installEventFilter(this);
}

// Unhooks the application-wide filter so no event reaches a destroyed table.
TableView::~TableView() { qApp->removeEventFilter(this); }

// ---- rows --------------------------------------------------------------------

void TableView::reloadData() {
    // Marks the table loaded, so the first showEvent does not reload it a second time.
    loaded_ = true;
    // The cells in view go back to the pool but stay shown until the rows are
    // laid out again: most come straight back out for the same place, and
    // hiding and showing a cell of many widgets costs more than filling it.
    std::vector<TableViewCell*> returned;
    // Collected first, because recycle erases entries from visible_ as it goes.
    for (const auto& [path, cell] : visible_) returned.push_back(cell);
    while (!visible_.empty()) recycle(visible_.begin()->first, false);
    // The selection is dropped, since a path may now name a different row.
    selected_.reset();
    computeRows();
    // Only a list at rest is pulled back: rows shrinking from 1000 to 600 pixels in a 400-tall
    // table with no inset bring an offset of 500 down to 200.
    if (!dragging_ && !settling_ && offset_ > maxOffset()) applyOffset(maxOffset());
    layoutContent();
    // Cells that layout did not take back out of the pool are hidden now; they stay pooled for
    // later reuse.
    for (TableViewCell* cell : returned)
        if (std::none_of(visible_.begin(), visible_.end(), [cell](const auto& entry) { return entry.second == cell; }))
            cell->hide();
}

// y runs down the content: the header's height first, then in the grouped style a gap before each
// section and one after the last. A 50-pixel header and a gap of G put section 0's first row at 50
// + G.
void TableView::computeRows() {
    sections_.clear();
    rows_.clear();
    int y = header_ ? header_->height() : 0;
    const int sectionCount = dataSource_ ? dataSource_->numberOfSectionsInTableView(*this) : 0;
    for (int section = 0; section < sectionCount; ++section) {
        if (style_ == Style::Grouped) y += kGroupedSectionGap;
        // A negative row count is read as no rows, and a negative height (below) as zero; a
        // zero-height row is never shown.
        const int count = std::max(0, dataSource_->numberOfRowsInSection(*this, section));
        // firstRow is the index in rows_ of the section's first row, so rowIndex is firstRow plus
        // the row.
        sections_.push_back({static_cast<int>(rows_.size()), count});
        for (int row = 0; row < count; ++row) {
            const IndexPath path{section, row};
            // Without a delegate every row is 44 pixels tall.
            const int height = delegate_ ? delegate_->heightForRowAtIndexPath(*this, path) : 44;
            rows_.push_back({path, y, std::max(0, height)});
            y += rows_.back().height;
        }
    }
    if (style_ == Style::Grouped && sectionCount > 0) y += kGroupedSectionGap;
    contentHeight_ = y;
}

// Hands out the most recently pooled cell for the identifier, reset by prepareForReuse, or null
// when none is pooled and the data source must make one.
TableViewCell* TableView::dequeueReusableCell(const QString& identifier) {
    auto it = pool_.find(identifier);
    if (it == pool_.end() || it->empty()) return nullptr;
    TableViewCell* cell = it->back();
    it->pop_back();
    cell->prepareForReuse();
    return cell;
}

// Takes a cell out of view. A cell with a reuse identifier joins that identifier's pool; one
// without is always hidden and deleted.
void TableView::recycle(const IndexPath& path, bool hide) {
    auto it = visible_.find(path);
    if (it == visible_.end()) return;
    TableViewCell* cell = it->second;
    visible_.erase(it);
    if (hide || cell->reuseIdentifier().isEmpty()) cell->hide();
    // A cell may be under the pointer right now; it must outlive this event.
    if (cell->reuseIdentifier().isEmpty())
        cell->deleteLater();
    else
        pool_[cell->reuseIdentifier()].push_back(cell);
}

// Gives -1 for a section or row out of range, so callers can tell a stale path apart.
int TableView::rowIndex(const IndexPath& path) const {
    if (path.section < 0 || path.section >= numberOfSections()) return -1;
    const Section& section = sections_[static_cast<std::size_t>(path.section)];
    if (path.row < 0 || path.row >= section.count) return -1;
    return section.firstRow + path.row;
}

int TableView::numberOfRowsInSection(int section) const {
    return section >= 0 && section < numberOfSections() ? sections_[static_cast<std::size_t>(section)].count : 0;
}

// The grouped style indents each cell by the same inset on both sides.
QRect TableView::cellFrame(const Row& row) const {
    const int inset = style_ == Style::Grouped ? kGroupedSideInset : 0;
    return QRect(inset, row.y, width() - 2 * inset, row.height);
}

QRect TableView::rectForRow(const IndexPath& indexPath) const {
    const int index = rowIndex(indexPath);
    return index < 0 ? QRect() : cellFrame(rows_[static_cast<std::size_t>(index)]);
}

// upper_bound finds the first row starting below the point, and the row before it is the only
// candidate. With rows at 10 to 54 and the next section at 64, y 58 falls in the section gap and
// gives no row.
std::optional<IndexPath> TableView::indexPathForRowAt(QPoint point) const {
    // The point is in table coordinates; adding the offset turns it into content coordinates.
    const double y = point.y() + offset_;
    auto it =
        std::upper_bound(rows_.begin(), rows_.end(), y, [](double value, const Row& row) { return value < row.y; });
    if (it == rows_.begin()) return std::nullopt;
    --it;
    if (y >= it->y + it->height) return std::nullopt;
    return it->path;
}

TableViewCell* TableView::cellForRow(const IndexPath& indexPath) const {
    auto it = visible_.find(indexPath);
    return it == visible_.end() ? nullptr : it->second;
}

std::vector<IndexPath> TableView::visibleRows() const {
    std::vector<IndexPath> rows;
    for (const auto& [path, cell] : visible_) rows.push_back(path);
    return rows;
}

void TableView::layoutContent() {
    // Every child moves by the same rounded offset, so cells, header and subviews stay aligned.
    const int shift = static_cast<int>(std::lround(offset_));
    if (header_) header_->setGeometry(0, -shift, width(), header_->height());
    // Entries whose view has been destroyed are dropped before any geometry is set.
    std::erase_if(contentSubviews_, [](const auto& entry) { return entry.first.isNull(); });
    for (const auto& [view, frame] : contentSubviews_) view->setGeometry(frame.translated(0, -shift));

    const double top = offset_, bottom = offset_ + height();
    // A row counts as in view when it overlaps the visible span at all; zero-height rows never do.
    auto inView = [&](const Row& row) { return row.height > 0 && row.y < bottom && row.y + row.height > top; };
    // Collected first, because recycling erases from visible_ while it is being walked.
    std::vector<IndexPath> gone;
    for (const auto& [path, cell] : visible_) {
        const int index = rowIndex(path);
        if (index < 0 || !inView(rows_[static_cast<std::size_t>(index)])) gone.push_back(path);
    }
    for (const IndexPath& path : gone) recycle(path);

    auto first =
        std::upper_bound(rows_.begin(), rows_.end(), top, [](double value, const Row& row) { return value < row.y; });
    // Stepping back one includes the row that starts above the top but reaches into view.
    if (first != rows_.begin()) --first;
    for (auto it = first; it != rows_.end() && it->y < bottom; ++it) {
        if (!inView(*it)) continue;
        TableViewCell* cell = cellForRow(it->path);
        if (!cell) {
            // With no data source there is nothing to show past the cells already on screen.
            if (!dataSource_) break;
            cell = dataSource_->cellForRowAtIndexPath(*this, it->path);
            // A row the data source gives no cell for stays empty and is asked for again at the
            // next layout.
            if (!cell) continue;
            if (cell->parentWidget() != this) cell->setParent(this);
            visible_[it->path] = cell;
            // A newly shown cell takes on the current selection and separator setting; cells
            // already in view keep theirs.
            cell->setSelected(selected_ == it->path);
            cell->setSeparatorVisible(separators_);
        }
        cell->setGeometry(cellFrame(*it).translated(0, -shift));
        cell->show();
    }
    // The indicator is raised so it stays above cells shown during this pass.
    indicator_->raise();
}

// The old header is deleted; because the header's height pushes every row down, the rows are
// worked out again.
void TableView::setTableHeaderView(QWidget* header) {
    if (header_ != header) delete header_.data();
    header_ = header;
    if (header) {
        header->setParent(this);
        // Lowered so the header sits behind the cells.
        header->lower();
        header->show();
    }
    computeRows();
    layoutContent();
}

void TableView::addContentSubview(QWidget* view, const QRect& frame) {
    // A view its owner hid (the load-more footer) stays hidden.
    const bool hidden = view->isHidden() && view->testAttribute(Qt::WA_WState_ExplicitShowHide);
    view->setParent(this);
    contentSubviews_.emplace_back(view, frame);
    // Lowered so content subviews sit behind the cells.
    view->lower();
    if (!hidden) view->show();
    layoutContent();
}

void TableView::setContentSubviewFrame(QWidget* view, const QRect& frame) {
    // Every entry for the view takes the new frame; a view never added changes nothing but still
    // gets a new layout pass.
    for (auto& [subview, place] : contentSubviews_)
        if (subview == view) place = frame;
    layoutContent();
}

QRect TableView::contentSubviewFrame(const QWidget* view) const {
    for (const auto& [subview, place] : contentSubviews_)
        if (subview == view) return place;
    // An empty rect for a view that was never added.
    return {};
}

void TableView::setShowsSeparators(bool shows) {
    separators_ = shows;
    for (const auto& [path, cell] : visible_) cell->setSeparatorVisible(shows);
}

void TableView::setBackgroundColor(const QColor& color) {
    background_ = color;
    update();
}

void TableView::selectRow(const IndexPath& indexPath) {
    // Only one row is selected at a time: the previous one is deselected without animation.
    if (selected_ && *selected_ != indexPath) deselectRow(*selected_, false);
    selected_ = indexPath;
    if (TableViewCell* cell = cellForRow(indexPath)) cell->setSelected(true);
}

void TableView::deselectRow(const IndexPath& indexPath, bool animated) {
    // The visible cell is deselected even when its path was not the selected one.
    if (selected_ == indexPath) selected_.reset();
    if (TableViewCell* cell = cellForRow(indexPath)) cell->setSelected(false, animated);
}

// ---- offset and inset --------------------------------------------------------

double TableView::minOffset() const { return -inset_.top; }

// Content 1000 tall with a 50 bottom inset in a 400-tall table gives 650; content shorter than the
// frame gives minOffset, so the list rests at its top.
double TableView::maxOffset() const { return std::max(contentHeight_ + inset_.bottom - height(), minOffset()); }

// An unchanged offset does nothing, so the delegate hears only real moves.
void TableView::applyOffset(double y) {
    if (y == offset_) return;
    offset_ = y;
    layoutContent();
    flashIndicator();
    if (delegate_) delegate_->scrollViewDidScroll(*this);
}

void TableView::setContentOffset(double y, bool animated) {
    // The bump stops any earlier scroll animation; an immediate set also ends settling.
    const unsigned generation = ++scrollGeneration_;
    if (!animated) {
        settling_ = false;
        applyOffset(y);
        return;
    }
    settling_ = true;
    const double from = offset_;
    Animation::run(
        this, kSettleSeconds,
        [this, generation, from, y](double p) {
            if (generation == scrollGeneration_) applyOffset(from + (y - from) * p);
        },
        [this, generation] {
            if (generation == scrollGeneration_) settling_ = false;
        });
}

void TableView::setContentInset(const ContentInset& inset, double seconds) {
    // The inset has its own generation, so an inset can open while a spring back is still running.
    const unsigned generation = ++insetGeneration_;
    if (seconds <= 0) {
        applyInset(inset);
        return;
    }
    const ContentInset from = inset_;
    Animation::run(this, seconds, [this, generation, from, inset](double p) {
        if (generation != insetGeneration_) return;
        // Top and bottom move together from the old inset to the new one.
        applyInset({from.top + (inset.top - from.top) * p, from.bottom + (inset.bottom - from.bottom) * p});
    });
}

void TableView::applyInset(const ContentInset& inset) {
    // Stored first, so minOffset and maxOffset below already use the new inset.
    inset_ = inset;
    // At rest the list never shows more of its edges than the inset asks for.
    if (!dragging_ && !settling_) applyOffset(std::clamp(offset_, minOffset(), maxOffset()));
}

// ---- the pointer ---------------------------------------------------------------

double TableView::resisted(double raw) const {
    // Past an edge the overshoot counts half: with minOffset 0, a raw -60 shows as -30.
    if (raw < minOffset()) return minOffset() - (minOffset() - raw) * kEdgeResistance;
    if (raw > maxOffset()) return maxOffset() + (raw - maxOffset()) * kEdgeResistance;
    return raw;
}

// The inverse of resisted: -30 maps back to -60. A drag that starts on an overscrolled list then
// continues from where the content is, without a jump.
double TableView::unresisted(double offset) const {
    if (offset < minOffset()) return minOffset() - (minOffset() - offset) / kEdgeResistance;
    if (offset > maxOffset()) return maxOffset() + (offset - maxOffset()) / kEdgeResistance;
    return offset;
}

bool TableView::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    // Events for widgets outside the table are left alone.
    if (!widget || (widget != this && !isAncestorOf(widget))) return false;
    auto* mouse = static_cast<QMouseEvent*>(event);

    switch (type) {
    case QEvent::MouseButtonPress:
        if (mouse->button() != Qt::LeftButton) return false;
        // The same press travels up from the widget under the pointer to the table.
        if (tracking_ && mouse->timestamp() == pressTimestamp_ && mouse->globalPosition() == pressGlobal_) return false;
        tracking_ = true;
        dragging_ = false;
        pressGlobal_ = mouse->globalPosition();
        pressTimestamp_ = mouse->timestamp();
        // Held in a QPointer, so it reads as null if that widget is deleted before a drag begins.
        pressReceiver_ = widget;
        // A finger on a moving list stops it.
        ++scrollGeneration_;
        // A list caught mid-spring-back is no longer settling; the drag or tap decides what
        // happens next.
        settling_ = false;
        // The press is never consumed, so a row's button and mousePressEvent still see it.
        return false;
    case QEvent::MouseMove: {
        if (!tracking_ || !(mouse->buttons() & Qt::LeftButton)) return false;
        if (!dragging_) {
            // A drag needs at least 10 pixels of vertical movement and more vertical than
            // horizontal: (5, 12) starts one, while (12, 12) stays with the rows.
            const QPointF moved = mouse->globalPosition() - pressGlobal_;
            // Mostly sideways movement belongs to the rows (swipeable cells).
            if (!scrollEnabled_ || std::abs(moved.y()) < kDragStartDistance ||
                std::abs(moved.y()) <= std::abs(moved.x()))
                return false;
            beginDrag();
        }
        dragTo(mouse->globalPosition().y());
        // Consumed, so the widget under the press does not follow the drag.
        return true;
    }
    case QEvent::MouseButtonRelease:
        // The synthetic release from cancelPressIn passes through without ending the tracking.
        if (cancelling_ || !tracking_ || mouse->button() != Qt::LeftButton) return false;
        tracking_ = false;
        if (dragging_) {
            endDrag();
            return true;
        }
        // A tap on a list left out of range (caught while springing back).
        if (offset_ < minOffset() || offset_ > maxOffset()) springBack();
        // The release still goes on to the widget beneath as a tap.
        return false;
    default: return false;
    }
}

void TableView::beginDrag() {
    dragging_ = true;
    settling_ = false;
    ++scrollGeneration_;
    // The baseline is the finger-equivalent offset, so a list already past an edge does not jump.
    dragStartRaw_ = unresisted(offset_);
    // The widget that took the press will not fire when the finger lifts.
    cancelPressIn(pressReceiver_);
    // A row highlighted by the press is cleared, since a drag never selects.
    if (pressedRow_) {
        if (TableViewCell* cell = cellForRow(*pressedRow_)) cell->setHighlighted(false);
        pressedRow_.reset();
    }
    flashIndicator();
}

void TableView::cancelPressIn(QWidget* receiver) {
    if (!receiver || receiver == this) return;
    cancelling_ = true;
    cancelPress(receiver);
    cancelling_ = false;
}

// With a baseline of 0 and minOffset 0, moving the finger down 80 gives a raw -80, shown at -40.
void TableView::dragTo(double pointerY) { applyOffset(resisted(dragStartRaw_ - (pointerY - pressGlobal_.y()))); }

void TableView::endDrag() {
    dragging_ = false;
    // The owner may open an inset first (a refresh holding the list down).
    settling_ = true;
    // The delegate is told after settling_ is set and before springBack: an inset it opens is not
    // clamped by applyInset, and the spring back aims at the new inset.
    if (delegate_) delegate_->scrollViewDidEndDragging(*this, false);
    springBack();
}

void TableView::springBack() {
    // The bump stops any running animation, even when no spring back is needed.
    const unsigned generation = ++scrollGeneration_;
    const double from = offset_;
    if (from >= minOffset() && from <= maxOffset()) {
        settling_ = false;
        return;
    }
    settling_ = true;
    // The target is asked again on every step: an inset may still be opening.
    Animation::run(
        this, kSettleSeconds,
        [this, generation, from](double p) {
            if (generation != scrollGeneration_) return;
            // For example, a list pulled to -80 while a 60-pixel top inset opens heads for -60
            // instead of 0.
            const double target = std::clamp(from, minOffset(), maxOffset());
            applyOffset(from + (target - from) * p);
        },
        [this, generation] {
            if (generation == scrollGeneration_) settling_ = false;
        });
}

void TableView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // Only presses that no widget of a row took come here: they may select the row.
    pressedRow_ = indexPathForRowAt(event->position().toPoint());
    // A row the delegate will not highlight is neither highlighted nor selected on release.
    if (pressedRow_ && delegate_ && !delegate_->shouldHighlightRowAtIndexPath(*this, *pressedRow_)) pressedRow_.reset();
    if (pressedRow_)
        if (TableViewCell* cell = cellForRow(*pressedRow_)) cell->setHighlighted(true);
    event->accept();
}

// Moves are accepted so they do not go on to the parent widget.
void TableView::mouseMoveEvent(QMouseEvent* event) { event->accept(); }

void TableView::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    // A synthetic release sent to a row's widget can travel up to the table; it must not select
    // anything.
    if (cancelling_ || event->button() != Qt::LeftButton || !pressedRow_) return;
    const IndexPath pressed = *pressedRow_;
    pressedRow_.reset();
    if (TableViewCell* cell = cellForRow(pressed)) cell->setHighlighted(false);
    // Releasing over another row, or off any row, selects nothing.
    if (indexPathForRowAt(event->position().toPoint()) != pressed) return;
    selectRow(pressed);
    // The delegate may reload the table: nothing here touches the cell afterwards.
    if (delegate_) delegate_->didSelectRowAtIndexPath(*this, pressed);
}

void TableView::wheelEvent(QWheelEvent* event) {
    const double delta =
        !event->pixelDelta().isNull() ? event->pixelDelta().y() : event->angleDelta().y() / 120.0 * kWheelStep;
    // A wheel turned sideways, or with Shift held, is for a view around the list.
    if (!scrollEnabled_ || dragging_ || delta == 0 || (event->modifiers() & Qt::ShiftModifier)) {
        // An ignored wheel event goes on to the parent widget in Qt.
        event->ignore();
        return;
    }
    ++scrollGeneration_;
    // A wheel turn ends any settling and, through the bump above, stops running animations.
    settling_ = false;
    // The wheel never carries the list past its edges, and from an already overscrolled offset the
    // range widens to include it, so the list does not jump.
    const double low = std::min(offset_, minOffset()), high = std::max(offset_, maxOffset());
    applyOffset(std::clamp(offset_ - delta, low, high));
    event->accept();
}

// ---- look ----------------------------------------------------------------------

void TableView::flashIndicator() {
    // No indicator when all the content fits in the frame.
    if (!showsIndicator_ || contentHeight_ <= height()) {
        indicator_->hide();
        return;
    }
    placeIndicator();
    indicator_->show();
    indicator_->raise();
    indicatorTimer_->start();
}

void TableView::placeIndicator() {
    const double h = height();
    // The length is proportional to the visible share, at least 36: a 400-tall table over 1600 of
    // content gives 100.
    const int length = std::max(36, static_cast<int>(h * h / contentHeight_));
    const double travel = contentHeight_ - h;
    // Overscroll pins the indicator to its ends; with offset 600 over a travel of 1200, fraction
    // 0.5 puts it at y = 2 + 0.5 × 296 = 150.
    const double fraction = std::clamp(offset_ / travel, 0.0, 1.0);
    const int y = 2 + static_cast<int>(fraction * (h - length - 4));
    // A bar 3 pixels wide, 2 pixels in from the right edge.
    indicator_->setGeometry(width() - 5, y, 3, length);
}

void TableView::paintEvent(QPaintEvent*) {
    // A fully transparent background paints nothing, leaving the parent visible.
    if (background_.alpha() == 0) return;
    QPainter painter(this);
    painter.fillRect(rect(), background_);
}

// A new size changes both the visible span and the cell widths, so everything is laid out again.
void TableView::resizeEvent(QResizeEvent*) { layoutContent(); }

void TableView::showEvent(QShowEvent*) {
    // Like the phone's table, a table nobody reloaded yet asks for its rows when first shown.
    if (!loaded_) reloadData();
}

}  // namespace tolvane::toolkit
