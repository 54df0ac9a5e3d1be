/*
 * Caches each section's row counts, heights and cells, and finds positions by adding heights up
 * from the top. Most changes just set flags: dataStale_ calls for a new load, needsLayout_ for a
 * new pass over the rows, and readers go through ensureLoaded or layoutIfNeeded, so the work is
 * done when someone looks. Loading asks the counts, then the heights; layout gives cells to the
 * rows in view and puts the others' cells in the reuse queue. While layingOut_ is set, layout
 * holds references into sections_, so loads and deletions are put off until it ends.
 */
#include "platform/uikit/UITableView.h"

#include "platform/foundation/Assert.h"
#include "platform/uikit/SystemStrings.h"
#include "platform/uikit/TextLayout.h"
#include "platform/uikit/UITableViewDelegate.h"
#include "platform/uikit/VisibleChange.h"

#include <algorithm>
#include <cmath>

namespace {
// Heights of section headers and footers the delegate leaves to the table: for one line of
// title, and for none; every further line of the title adds its line height.
constexpr double groupedTitledHeight = 38;
constexpr double groupedUntitledHeight = 18;
// Plain style has no untitled counterpart: without a title its headers and footers take no height.
constexpr double plainTitledHeight = 28;
// The titles' font, and how far their text stays from the table's sides.
constexpr double titleFontSize = 13;
constexpr double groupedTitleInset = 36;
constexpr double plainTitleInset = 16;
// What an automatic row is taken to need before any cell of its section has shown.
constexpr double estimatedRowHeight = 44;
} // namespace

// Asks nothing yet: dataStale_ starts out true, so the first read of the table loads it.
UITableView::UITableView(CGRect frame, UITableViewStyle style) : UIView(frame), style_(style) {}

UITableView::~UITableView() = default;

void UITableView::setDataSource(UITableViewDataSource* dataSource) {
    dataSource_ = dataSource;
    reloadData();
}

void UITableView::setDelegate(UITableViewDelegate* delegate) {
    delegate_ = delegate;
    reloadData();
}

// A full reload, so the selection is dropped as well, and every height is asked anew at the next
// read.
void UITableView::setRowHeight(double height) {
    rowHeight_ = height;
    reloadData();
}

void UITableView::setTableHeaderView(std::shared_ptr<UIView> view) {
    if (tableHeaderView_) {
        tableHeaderView_->removeFromSuperview();
    }
    tableHeaderView_ = std::move(view);
    addSubview(tableHeaderView_);
    // The data stays loaded, since no row or section height depends on this view. Its own height
    // comes from its frame and is added whenever positions are worked out.
    setNeedsLayout();
}

void UITableView::setTableFooterView(std::shared_ptr<UIView> view) {
    if (tableFooterView_) {
        tableFooterView_->removeFromSuperview();
    }
    tableFooterView_ = std::move(view);
    addSubview(tableFooterView_);
    setNeedsLayout();
}

// Reaches just the rows that have a cell now; showCell passes editing_ on to cells that appear
// later.
void UITableView::setEditing(bool editing, bool animated) {
    uikit::setVisibleValue(editing_, editing);
    for (auto& section : sections_) {
        for (auto& row : section.rows) {
            if (row.cell) {
                row.cell->setEditing(editing, animated);
            }
        }
    }
}

void UITableView::registerClass(CellFactory factory, const std::string& identifier) {
    cellQueue_.registerFactory(identifier, std::move(factory));
}

std::shared_ptr<UITableViewCell>
UITableView::dequeueReusableCellWithIdentifier(const std::string& identifier) {
    return cellQueue_.dequeue(identifier);
}

std::shared_ptr<UITableViewCell> UITableView::dequeueReusableCellWithIdentifier(const std::string& identifier,
                                                                                const NSIndexPath&) {
    auto cell = cellQueue_.dequeue(identifier);
    return cell ? cell : std::make_shared<UITableViewCell>(UITableViewCellStyle::Default, identifier);
}

void UITableView::registerClassForHeaderFooterView(HeaderFooterFactory factory,
                                                   const std::string& identifier) {
    headerFooterQueue_.registerFactory(identifier, std::move(factory));
}

std::shared_ptr<UITableViewHeaderFooterView>
UITableView::dequeueReusableHeaderFooterViewWithIdentifier(const std::string& identifier) {
    return headerFooterQueue_.dequeue(identifier);
}

// Marks the work without doing it; the next layoutIfNeeded does it, so several changes in a row
// cost one pass.
void UITableView::setNeedsLayout() {
    needsLayout_ = true;
    uikit::noteVisibleChange();
}

// The old sections and cells stay in place until the next read loads again. Nothing is asked of
// the data source here, so this may be called from its callbacks during layout.
void UITableView::reloadData() {
    dataStale_ = true;
    selected_.reset();
    setNeedsLayout();
}

// A load clears sections_, which would leave a running layout with dangling Section and Row
// references. During layout the old data is therefore served, and the first read afterwards loads.
void UITableView::ensureLoaded() {
    if (dataStale_ && !layingOut_) {
        loadData();
    }
}

void UITableView::loadData() {
    // The cells must go to the queue before sections_ is cleared, or they would be lost for reuse
    // and stay in the view tree.
    recycleAll();
    sections_.clear();
    // Cleared before anything is asked: the height code below calls isValid and contentSize, which
    // call ensureLoaded and would otherwise start this load again without end.
    dataStale_ = false;
    needsLayout_ = true;
    if (dataSource_ == nullptr) {
        return;
    }
    // A negative count is taken as none. All counts are in place before the first height is asked,
    // so a delegate that reads the table's counts while answering a height gets the final ones.
    sections_.resize(std::max(0, dataSource_->numberOfSectionsInTableView(*this)));
    for (int section = 0; section < static_cast<int>(sections_.size()); ++section) {
        sections_[section].rows.resize(std::max(0, dataSource_->numberOfRowsInSection(*this, section)));
    }
    askAllHeights();
}

// Asks the heights again but keeps the cells, provided the data source's counts match the rows
// held here. With 5 rows of which 1 was deleted, an answer of 4 keeps the cells, while 3 leads to
// a full reload.
void UITableView::refreshHeights() {
    if (dataStale_ || dataSource_ == nullptr) {
        reloadData();
        return;
    }
    // Counts that changed without matching row updates: UIKit gives up here; we reload.
    const int sectionCount = dataSource_->numberOfSectionsInTableView(*this);
    bool consistent = sectionCount == static_cast<int>(sections_.size());
    for (int section = 0; consistent && section < sectionCount; ++section) {
        consistent = dataSource_->numberOfRowsInSection(*this, section) ==
                     static_cast<int>(sections_[section].rows.size());
    }
    if (!consistent) {
        reloadData();
        return;
    }
    askAllHeights();
    setNeedsLayout();
}

void UITableView::askAllHeights() {
    // Remembered so that layoutSubviews can tell a change of width, which wraps titles and cells
    // anew, from a change of height, which does not.
    heightsWidth_ = bounds().width();
    for (int section = 0; section < static_cast<int>(sections_.size()); ++section) {
        askSectionHeights(section);
        for (int row = 0; row < static_cast<int>(sections_[section].rows.size()); ++row) {
            askRowHeight(section, row);
        }
    }
    // Has to come last, as it needs the content height that all the new heights add up to.
    clampContentOffset();
}

// The delegate's answer comes first, then rowHeight_, and a negative value passes the choice on.
// If the delegate answers -1 and rowHeight_ is 50, the row is 50 high; if rowHeight_ is -1 too,
// the row is automatic.
void UITableView::askRowHeight(int section, int row) {
    VELMO_ASSERT(isValid({section, row}));
    double height = delegate_ ? delegate_->heightForRowAtIndexPath(*this, {section, row}) : rowHeight_;
    if (height < 0) {
        height = rowHeight_;
    }
    Row& entry = sections_[section].rows[row];
    entry.automatic = height < 0;
    if (!entry.automatic) {
        entry.height = height;
    } else if (entry.cell) {
        measureRow(section, row);
    } else {
        // Without a cell to measure, the best known figure serves: the row's own last measurement,
        // else that of the section's first measured row, else the fixed estimate.
        entry.height =
            entry.measured.value_or(sections_[section].measuredRowHeight.value_or(estimatedRowHeight));
    }
}

void UITableView::measureRow(int section, int row) {
    VELMO_ASSERT(isValid({section, row}));
    Section& owner = sections_[section];
    Row& entry = owner.rows[row];
    // The width is the table's; the height passed is 0 and the fitted height is read from the
    // result.
    const double height = entry.cell->systemLayoutSizeFittingSize({bounds().width(), 0}).height;
    entry.height = height;
    entry.measured = height;
    // Only the first measurement in a section sets the estimate. With three automatic rows at 44,
    // a first cell that fits 60 makes all three 60; if the second then fits 52, it alone changes.
    // Rows of fixed height and rows already measured keep theirs.
    if (!owner.measuredRowHeight) {
        owner.measuredRowHeight = height;
        for (Row& other : owner.rows) {
            if (other.automatic && !other.measured) {
                other.height = height;
            }
        }
    }
}

// The offset stays within the content when the content shrinks (a search that leaves
// fewer rows), as UIKit keeps it.
void UITableView::clampContentOffset() {
    // Content 1000 high in bounds of 600 allows an offset up to 400, so 500 becomes 400; content
    // shorter than the bounds allows 0. An offset above the top, below zero, is left alone, and
    // scrollViewDidScroll is not called from here.
    const double largest = std::max(0.0, contentSize().height - bounds().height());
    if (contentOffset_.y > largest) {
        uikit::setVisibleValue(contentOffset_, CGPoint{contentOffset_.x, largest});
    }
}

// No title and a title differ even if the text is short: a title counts as one line at least. A
// grouped title of three lines takes 38 plus two line heights, the sum of the two rounded up. Both
// non-plain styles use the grouped figures.
double UITableView::automaticHeight(const std::optional<std::string>& title) const {
    const bool plain = style_ == UITableViewStyle::Plain;
    if (!title) {
        return plain ? 0 : groupedUntitledHeight;
    }
    const UIFont font = UIFont::systemFontOfSize(titleFontSize);
    // The inset comes off both sides: at a width of 320 a grouped title wraps at 248 and a plain
    // one at 288.
    const double width = bounds().width() - 2 * (plain ? plainTitleInset : groupedTitleInset);
    const int lines = std::max(1, TextLayout::lineCount(*title, font, width));
    return (plain ? plainTitledHeight : groupedTitledHeight) + std::ceil((lines - 1) * font.lineHeight());
}

// A negative height from the delegate, or having no delegate, leaves the height to the title. The
// title is asked of the data source just in that case, so sections_ must have been loaded from
// one.
void UITableView::askSectionHeights(int index) {
    VELMO_ASSERT(index >= 0 && index < static_cast<int>(sections_.size()));
    Section& section = sections_[index];
    section.headerHeight =
        delegate_ ? delegate_->heightForHeaderInSection(*this, index) : UITableViewAutomaticDimension;
    if (section.headerHeight < 0) {
        section.headerHeight = automaticHeight(dataSource_->titleForHeaderInSection(*this, index));
    }
    section.footerHeight =
        delegate_ ? delegate_->heightForFooterInSection(*this, index) : UITableViewAutomaticDimension;
    if (section.footerHeight < 0) {
        section.footerHeight = automaticHeight(dataSource_->titleForFooterInSection(*this, index));
    }
}

// Loading first fixes the row counts as they are before the update, so the deletions that follow
// are taken from the old rows. Call it before the data source changes.
void UITableView::beginUpdates() {
    ensureLoaded();
    ++updateDepth_;
}

void UITableView::endUpdates() {
    // Calls may nest, and just the outermost end refreshes. An end without a begin is ignored, so
    // the depth does not go below zero.
    if (updateDepth_ > 0 && --updateDepth_ == 0) {
        refreshHeights();
    }
}

// May load the data, and so may replace sections_: take references into it after this call, not
// before.
bool UITableView::isValid(const NSIndexPath& indexPath) {
    ensureLoaded();
    return indexPath.section >= 0 && indexPath.section < static_cast<int>(sections_.size()) &&
           indexPath.row >= 0 && indexPath.row < static_cast<int>(sections_[indexPath.section].rows.size());
}

void UITableView::deleteRowsAtIndexPaths(const std::vector<NSIndexPath>& indexPaths,
                                         UITableViewRowAnimation animation) {
    lastRowAnimation_ = animation;
    // Erasing would move the rows that layout is walking through. A reload merely marks the data
    // stale, and the load after layout picks up the new counts.
    if (layingOut_) {
        reloadData();
        return;
    }
    // Stale data needs no erasing, because the coming load asks for counts that already leave
    // these rows out.
    if (!dataStale_) {
        auto sorted = indexPaths;
        // Rows go from the greatest path down, so that an erase does not shift those still to
        // come. For rows 1, 3 and 1 again, duplicates are dropped and 3 goes before 1; erasing 1
        // first would move the old row 3 to index 2, and a repeated 1 would take its neighbour
        // too.
        std::ranges::sort(sorted, std::greater<>());
        sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
        for (const auto& indexPath : sorted) {
            if (isValid(indexPath)) {
                auto& rows = sections_[indexPath.section].rows;
                recycle(rows[indexPath.row]);
                rows.erase(rows.begin() + indexPath.row);
            }
        }
    }
    selected_.reset();
    // Inside an update block the data source's counts may not match yet, so comparing them and
    // asking heights waits for endUpdates.
    if (updateDepth_ == 0) {
        refreshHeights();
    } else {
        setNeedsLayout();
    }
}

void UITableView::reloadRowsAtIndexPaths(const std::vector<NSIndexPath>& indexPaths,
                                         UITableViewRowAnimation animation) {
    lastRowAnimation_ = animation;
    for (const auto& indexPath : indexPaths) {
        if (!layingOut_ && isValid(indexPath)) {
            Row& row = sections_[indexPath.section].rows[indexPath.row];
            // Without its cell, the row asks the data source for a new one when next laid out in
            // view, and without its measurement it falls back to the section's estimate until
            // then. During layout the cells are left as they are.
            recycle(row);
            row.measured.reset();
        }
    }
    if (updateDepth_ == 0) {
        refreshHeights();
    } else {
        setNeedsLayout();
    }
}

int UITableView::numberOfSections() {
    ensureLoaded();
    return static_cast<int>(sections_.size());
}

int UITableView::numberOfRowsInSection(int section) {
    ensureLoaded();
    return section >= 0 && section < static_cast<int>(sections_.size())
               ? static_cast<int>(sections_[section].rows.size())
               : 0;
}

double UITableView::tableHeaderHeight() const {
    return tableHeaderView_ ? tableHeaderView_->frame().height() : 0;
}

// Walks all the sections before this one, so the cost grows with their rows. With a table header
// of 50 and a first section of header 28, two rows of 44 and no footer, the second section's
// header starts at 166. An unknown section gives an empty rectangle.
CGRect UITableView::rectForHeaderInSection(int section) {
    ensureLoaded();
    double y = tableHeaderHeight();
    for (int index = 0; index < static_cast<int>(sections_.size()); ++index) {
        if (index == section) {
            return {0, y, bounds().width(), sections_[index].headerHeight};
        }
        y += sections_[index].headerHeight + sections_[index].footerHeight;
        for (const auto& row : sections_[index].rows) {
            y += row.height;
        }
    }
    return {};
}

CGRect UITableView::rectForRowAtIndexPath(const NSIndexPath& indexPath) {
    if (!isValid(indexPath)) {
        return {};
    }
    const auto& section = sections_[indexPath.section];
    double y = rectForHeaderInSection(indexPath.section).maxY();
    for (int row = 0; row < indexPath.row; ++row) {
        y += section.rows[row].height;
    }
    return {0, y, bounds().width(), section.rows[indexPath.row].height};
}

CGRect UITableView::rectForFooterInSection(int section) {
    const int rows = numberOfRowsInSection(section);
    if (section < 0 || section >= numberOfSections()) {
        return {};
    }
    // A section without rows has its footer directly below its header.
    const double y =
        rows > 0 ? rectForRowAtIndexPath({section, rows - 1}).maxY() : rectForHeaderInSection(section).maxY();
    return {0, y, bounds().width(), sections_[section].footerHeight};
}

std::vector<double> UITableView::rowHeightsInSection(int section) {
    std::vector<double> heights;
    if (section >= 0 && section < numberOfSections()) {
        for (const auto& row : sections_[section].rows) {
            heights.push_back(row.height);
        }
    }
    return heights;
}

CGSize UITableView::contentSize() {
    const int count = numberOfSections();
    // The last footer's bottom already includes the table header's height, so that height is added
    // separately only when there are no sections.
    double height = count > 0 ? rectForFooterInSection(count - 1).maxY() : tableHeaderHeight();
    if (tableFooterView_) {
        height += tableFooterView_->frame().height();
    }
    return {bounds().width(), height};
}

std::optional<std::string> UITableView::titleForHeaderInSection(int section) {
    if (dataSource_ == nullptr || section < 0 || section >= numberOfSections()) {
        return std::nullopt;
    }
    return dataSource_->titleForHeaderInSection(*this, section);
}

std::optional<std::string> UITableView::titleForFooterInSection(int section) {
    if (dataSource_ == nullptr || section < 0 || section >= numberOfSections()) {
        return std::nullopt;
    }
    return dataSource_->titleForFooterInSection(*this, section);
}

// Layout has to run first, because the delegate's views are asked for there, when a section first
// comes into view. A section not yet seen since the last load has none.
std::shared_ptr<UIView> UITableView::headerViewForSection(int section) {
    layoutIfNeeded();
    return section >= 0 && section < static_cast<int>(sections_.size()) ? sections_[section].headerView
                                                                        : nullptr;
}

std::shared_ptr<UIView> UITableView::footerViewForSection(int section) {
    layoutIfNeeded();
    return section >= 0 && section < static_cast<int>(sections_.size()) ? sections_[section].footerView
                                                                        : nullptr;
}

// After layout, having a cell is what marks a row as visible. A row in view for which the data
// source gave no cell is therefore missing here.
std::vector<NSIndexPath> UITableView::indexPathsForVisibleRows() {
    layoutIfNeeded();
    std::vector<NSIndexPath> visible;
    for (int section = 0; section < static_cast<int>(sections_.size()); ++section) {
        const auto& rows = sections_[section].rows;
        for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
            if (rows[row].cell) {
                visible.push_back({section, row});
            }
        }
    }
    return visible;
}

std::vector<std::shared_ptr<UITableViewCell>> UITableView::visibleCells() {
    std::vector<std::shared_ptr<UITableViewCell>> cells;
    for (const auto& indexPath : indexPathsForVisibleRows()) {
        cells.push_back(sections_[indexPath.section].rows[indexPath.row].cell);
    }
    return cells;
}

std::shared_ptr<UITableViewCell> UITableView::cellForRowAtIndexPath(const NSIndexPath& indexPath) {
    layoutIfNeeded();
    return isValid(indexPath) ? sections_[indexPath.section].rows[indexPath.row].cell : nullptr;
}

std::optional<NSIndexPath> UITableView::indexPathForCell(const UITableViewCell& cell) {
    for (const auto& indexPath : indexPathsForVisibleRows()) {
        if (sections_[indexPath.section].rows[indexPath.row].cell.get() == &cell) {
            return indexPath;
        }
    }
    return std::nullopt;
}

// The offset is taken as given, even past the content's end; it is brought back in range when
// heights are next asked. The delegate hears of it before the cells follow, as layout waits for
// the next layoutIfNeeded.
void UITableView::setContentOffset(CGPoint offset, bool) {
    uikit::setVisibleValue(contentOffset_, offset);
    needsLayout_ = true;
    if (delegate_ != nullptr) {
        delegate_->scrollViewDidScroll(*this);
    }
}

void UITableView::layoutSubviews() {
    UIView::layoutSubviews();
    needsLayout_ = true;
    // A table that has its data follows a new size at once (rotation widens the header
    // views, and titles wrap anew); one that has not loads when it is first read, as
    // UIKit's does.
    if (!dataStale_) {
        if (bounds().width() != heightsWidth_) {
            askAllHeights();
        }
        layoutIfNeeded();
    }
}

void UITableView::layoutIfNeeded() {
    ensureLoaded();
    if (!needsLayout_ || layingOut_) {
        return;
    }
    // Callbacks below may release the last outside reference to the table; this one keeps it alive
    // until the method returns, if shared pointers own it.
    auto self = weak_from_this().lock();
    layingOut_ = true;
    // Cleared before the pass, not after, so that a change made by a callback sets it again and
    // gets a pass of its own.
    needsLayout_ = false;
    const double width = bounds().width();
    const double top = contentOffset_.y;
    const double bottom = top + bounds().height();
    double y = 0;
    if (tableHeaderView_) {
        tableHeaderView_->setFrame({0, 0, width, tableHeaderView_->frame().height()});
        y = tableHeaderView_->frame().height();
    }
    // The sections cannot change while cells are asked for: reloadData only marks the
    // data stale, and deletions during layout become a reload.
    for (int index = 0; index < static_cast<int>(sections_.size()); ++index) {
        Section& section = sections_[index];
        const CGRect headerFrame{0, y, width, section.headerHeight};
        y += section.headerHeight;
        for (int row = 0; row < static_cast<int>(section.rows.size()); ++row) {
            Row& entry = section.rows[row];
            CGRect frame{0, y, width, entry.height};
            if (frame.intersectsVertically(top, bottom)) {
                const bool shown = entry.cell != nullptr;
                showCell(entry, {index, row}, frame);
                // Measures a row just when its cell is new; a cell that was already there keeps
                // the height it has. The frame is a copy made from the estimate, so it must be
                // corrected and set again.
                if (!shown && entry.cell && entry.automatic) {
                    measureRow(index, row);
                    frame.size.height = entry.height;
                    entry.cell->setFrame(frame);
                }
            } else {
                // Rows are visited from the top, so when scrolling down, the cells that leave are
                // queued before the rows entering at the bottom ask for theirs.
                recycle(entry);
            }
            // Uses the height after measuring. If the first of two rows estimated at 44 turns out
            // 60 high, the second starts at 60 rather than 44.
            y += entry.height;
        }
        const CGRect footerFrame{0, y, width, section.footerHeight};
        y += section.footerHeight;
        // Tests the section from header top to footer bottom, so its views are fetched even when
        // just its rows are in view.
        if (CGRect(0, headerFrame.minY(), width, y - headerFrame.minY()).intersectsVertically(top, bottom)) {
            showSectionViews(section, index, headerFrame, footerFrame);
        }
    }
    if (tableFooterView_) {
        tableFooterView_->setFrame({0, y, width, tableFooterView_->frame().height()});
    }
    layingOut_ = false;
}

void UITableView::showCell(Row& row, const NSIndexPath& indexPath, CGRect frame) {
    if (row.cell) {
        row.cell->setFrame(frame);
        return;
    }
    auto cell = dataSource_->cellForRowAtIndexPath(*this, indexPath);
    if (!cell) {
        // The row stays empty and is asked for again at the next layout that finds it in view.
        return;
    }
    // Stored before the delegate is called, so that the row already has its cell if the delegate
    // looks it up.
    row.cell = cell;
    cell->setFrame(frame);
    // Both states are set outright, since a reused cell may still carry those of its former row.
    // The delegate comes last and can override them, and an automatic row is measured after that,
    // so its changes count.
    cell->setEditing(editing_);
    cell->setSelected(selected_ == indexPath);
    addSubview(cell);
    if (delegate_ != nullptr) {
        delegate_->willDisplayCell(*this, *cell, indexPath);
    }
}

void UITableView::showSectionViews(Section& section, int index, CGRect headerFrame, CGRect footerFrame) {
    if (!section.viewsAsked) {
        // Set even when the delegate gives no views, so that it is asked once per load and not at
        // each layout.
        section.viewsAsked = true;
        if (delegate_ != nullptr) {
            section.headerView = delegate_->viewForHeaderInSection(*this, index);
            section.footerView = delegate_->viewForFooterInSection(*this, index);
        }
        addSubview(section.headerView);
        addSubview(section.footerView);
    }
    if (section.headerView) {
        section.headerView->setFrame(headerFrame);
    }
    if (section.footerView) {
        section.footerView->setFrame(footerFrame);
    }
}

void UITableView::recycle(Row& row) {
    // Moving out of row.cell leaves it null, which marks the row as not shown; a row without a
    // cell is left untouched.
    if (auto cell = std::move(row.cell)) {
        cell->removeFromSuperview();
        cellQueue_.enqueue(std::move(cell));
    }
}

void UITableView::recycleAll() {
    for (auto& section : sections_) {
        for (auto& row : section.rows) {
            recycle(row);
        }
        // Section views are given back here alone, on a load; unlike cells they stay in place when
        // their section scrolls out of view.
        for (auto* view : {&section.headerView, &section.footerView}) {
            if (auto supplementary = std::move(*view)) {
                supplementary->removeFromSuperview();
                headerFooterQueue_.enqueue(
                    std::dynamic_pointer_cast<UITableViewHeaderFooterView>(supplementary));
            }
        }
    }
}

// Does not tell the delegate, which hears just of taps through userSelectRow. A row out of view
// gets its selected look from showCell once its cell appears.
void UITableView::selectRowAtIndexPath(const NSIndexPath& indexPath, bool animated) {
    if (!isValid(indexPath)) {
        return;
    }
    if (selected_ && *selected_ != indexPath) {
        deselectRowAtIndexPath(*selected_, animated);
    }
    selected_ = indexPath;
    if (auto& cell = sections_[indexPath.section].rows[indexPath.row].cell) {
        cell->setSelected(true, animated);
    }
    uikit::noteVisibleChange();
}

void UITableView::deselectRowAtIndexPath(const NSIndexPath& indexPath, bool animated) {
    if (selected_ == indexPath) {
        selected_.reset();
        uikit::noteVisibleChange();
    }
    if (isValid(indexPath)) {
        if (auto& cell = sections_[indexPath.section].rows[indexPath.row].cell) {
            cell->setSelected(false, animated);
        }
    }
}

bool UITableView::canEditRowAtIndexPath(const NSIndexPath& indexPath) {
    return isValid(indexPath) && dataSource_->canEditRowAtIndexPath(*this, indexPath);
}

bool UITableView::canMoveRowAtIndexPath(const NSIndexPath& indexPath) {
    return isValid(indexPath) && dataSource_->canMoveRowAtIndexPath(*this, indexPath);
}

// A row the data source will not let be edited has no style, whatever the delegate would say.
UITableViewCellEditingStyle UITableView::editingStyleForRowAtIndexPath(const NSIndexPath& indexPath) {
    if (!canEditRowAtIndexPath(indexPath)) {
        return UITableViewCellEditingStyle::None;
    }
    return delegate_ ? delegate_->editingStyleForRowAtIndexPath(*this, indexPath)
                     : UITableViewCellEditingStyle::Delete;
}

bool UITableView::shouldIndentWhileEditingRowAtIndexPath(const NSIndexPath& indexPath) {
    return !delegate_ || delegate_->shouldIndentWhileEditingRowAtIndexPath(*this, indexPath);
}

std::string UITableView::titleForDeleteConfirmationButtonForRowAtIndexPath(const NSIndexPath& indexPath) {
    return delegate_ ? delegate_->titleForDeleteConfirmationButtonForRowAtIndexPath(*this, indexPath)
                     : SystemStrings::localized("Delete");
}

bool UITableView::userSelectRow(const NSIndexPath& indexPath) {
    const bool allowed = editing_ ? allowsSelectionDuringEditing_ : allowsSelection_;
    if (!allowed || !isValid(indexPath)) {
        return false;
    }
    // The delegate may drop the table in response, for instance by closing its screen, so the
    // table holds on to itself during the call.
    auto self = weak_from_this().lock();
    selectRowAtIndexPath(indexPath, false);
    if (delegate_ != nullptr) {
        delegate_->didSelectRowAtIndexPath(*this, indexPath);
    }
    return true;
}

// Removes no row itself: the data source is told to commit, and the table changes when it is told
// of the removal, as through deleteRowsAtIndexPaths. True means the data source was asked.
bool UITableView::userDeleteRow(const NSIndexPath& indexPath) {
    if (editingStyleForRowAtIndexPath(indexPath) != UITableViewCellEditingStyle::Delete) {
        return false;
    }
    auto self = weak_from_this().lock();
    dataSource_->commitEditingStyle(*this, UITableViewCellEditingStyle::Delete, indexPath);
    return true;
}

bool UITableView::userMoveRow(const NSIndexPath& from, const NSIndexPath& to) {
    if (!canMoveRowAtIndexPath(from) || to.section < 0 || to.section >= static_cast<int>(sections_.size())) {
        return false;
    }
    // The target index counts the rows after the moved one is taken out. In a section of 3 rows, a
    // move within it may go to 0 through 2; a move in from another section may go to 3 as well,
    // the end.
    const int lastRow =
        static_cast<int>(sections_[to.section].rows.size()) - (from.section == to.section ? 1 : 0);
    if (to.row < 0 || to.row > lastRow) {
        return false;
    }
    auto self = weak_from_this().lock();
    // The table has moved the row (and its cell) before the data source hears of it.
    auto& source = sections_[from.section].rows;
    Row moved = std::move(source[from.row]);
    source.erase(source.begin() + from.row);
    auto& destination = sections_[to.section].rows;
    // Moving A from 0 to 2 in A, B, C first leaves B, C and then gives B, C, A. The row takes its
    // height and cell along, so no new cell is asked for.
    destination.insert(destination.begin() + to.row, std::move(moved));
    selected_.reset();
    setNeedsLayout();
    dataSource_->moveRowAtIndexPath(*this, from, to);
    return true;
}
