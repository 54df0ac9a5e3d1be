#pragma once

// A table of sections and rows. It asks its data source and delegate as UIKit does: the
// counts and the heights of every row when it loads (after reloadData, lazily), the cells
// only of the rows inside its bounds at the content offset, and the heights again, but no
// cells, at endUpdates. Data source and delegate are non-owning, as UIKit's are weak.
// A row whose height is left automatic (the default row height) takes the height its cell
// fits when the cell is shown; until then it is estimated at the height of the section's
// first measured row, or 44.

#include "platform/uikit/NSIndexPath.h"
#include "platform/uikit/UIReuseQueue.h"
#include "platform/uikit/UITableViewCell.h"
#include "platform/uikit/UITableViewDataSource.h"
#include "platform/uikit/UITableViewHeaderFooterView.h"
#include "platform/uikit/UIView.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class UITableViewDelegate;

enum class UITableViewStyle : int { Plain = 0, Grouped = 1, InsetGrouped = 2 };
enum class UITableViewRowAnimation : int {
    Fade = 0,
    Right = 1,
    Left = 2,
    Top = 3,
    Bottom = 4,
    None = 5,
    Middle = 6,
    Automatic = 100,
};

class UITableView : public UIView {
public:
    explicit UITableView(CGRect frame = {}, UITableViewStyle style = UITableViewStyle::Plain);
    ~UITableView() override;

    UITableViewStyle style() const { return style_; }
    UITableViewDataSource* dataSource() const { return dataSource_; }
    void setDataSource(UITableViewDataSource* dataSource);
    UITableViewDelegate* delegate() const { return delegate_; }
    void setDelegate(UITableViewDelegate* delegate);
    // UITableViewAutomaticDimension unless set: rows as high as their cells need.
    double rowHeight() const { return rowHeight_; }
    void setRowHeight(double height);
    const std::shared_ptr<UIView>& tableHeaderView() const { return tableHeaderView_; }
    void setTableHeaderView(std::shared_ptr<UIView> view);
    const std::shared_ptr<UIView>& tableFooterView() const { return tableFooterView_; }
    void setTableFooterView(std::shared_ptr<UIView> view);

    // Editing mode shows the rows' editing controls; taps select rows during editing
    // only when allowsSelectionDuringEditing is set.
    bool isEditing() const { return editing_; }
    void setEditing(bool editing, bool animated = false);
    bool allowsSelection() const { return allowsSelection_; }
    void setAllowsSelection(bool allows) { allowsSelection_ = allows; }
    bool allowsSelectionDuringEditing() const { return allowsSelectionDuringEditing_; }
    void setAllowsSelectionDuringEditing(bool allows) { allowsSelectionDuringEditing_ = allows; }

    // Reuse. A registered factory makes a cell when none is waiting.
    using CellFactory = UIReuseQueue<UITableViewCell>::Factory;
    void registerClass(CellFactory factory, const std::string& identifier);
    template <typename Cell> void registerClass(const std::string& identifier) {
        registerClass(
            [](const std::string& reuseIdentifier) {
                return std::make_shared<Cell>(UITableViewCellStyle::Default, reuseIdentifier);
            },
            identifier);
    }
    // Null when no cell waits and no factory is registered.
    std::shared_ptr<UITableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier);
    // Never null: without a factory, a new default-style cell.
    std::shared_ptr<UITableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier,
                                                                       const NSIndexPath& indexPath);
    using HeaderFooterFactory = UIReuseQueue<UITableViewHeaderFooterView>::Factory;
    void registerClassForHeaderFooterView(HeaderFooterFactory factory, const std::string& identifier);
    std::shared_ptr<UITableViewHeaderFooterView>
    dequeueReusableHeaderFooterViewWithIdentifier(const std::string& identifier);

    // Changes of the data.
    void reloadData();
    void beginUpdates();
    void endUpdates();
    // The data source has already removed the rows.
    void deleteRowsAtIndexPaths(const std::vector<NSIndexPath>& indexPaths,
                                UITableViewRowAnimation animation);
    void reloadRowsAtIndexPaths(const std::vector<NSIndexPath>& indexPaths,
                                UITableViewRowAnimation animation);
    // The animation of the last row change, for the display.
    UITableViewRowAnimation lastRowAnimation() const { return lastRowAnimation_; }

    // What the table shows.
    int numberOfSections();
    int numberOfRowsInSection(int section);
    CGRect rectForRowAtIndexPath(const NSIndexPath& indexPath);
    CGRect rectForHeaderInSection(int section);
    CGRect rectForFooterInSection(int section);
    CGSize contentSize();
    // The heights of a section's rows, as the table last asked them (empty for no such section).
    std::vector<double> rowHeightsInSection(int section);
    std::optional<std::string> titleForHeaderInSection(int section);
    std::optional<std::string> titleForFooterInSection(int section);
    // The delegate's views of the visible sections.
    std::shared_ptr<UIView> headerViewForSection(int section);
    std::shared_ptr<UIView> footerViewForSection(int section);
    std::vector<NSIndexPath> indexPathsForVisibleRows();
    std::vector<std::shared_ptr<UITableViewCell>> visibleCells();
    // The cell of a visible row; null for other rows.
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(const NSIndexPath& indexPath);
    std::optional<NSIndexPath> indexPathForCell(const UITableViewCell& cell);
    CGPoint contentOffset() const { return contentOffset_; }
    void setContentOffset(CGPoint offset, bool animated = false);
    // Loads the data if needed and puts cells in the visible rows.
    void layoutIfNeeded();

    // Editing answers, asked of the data source and delegate each time.
    bool canEditRowAtIndexPath(const NSIndexPath& indexPath);
    bool canMoveRowAtIndexPath(const NSIndexPath& indexPath);
    UITableViewCellEditingStyle editingStyleForRowAtIndexPath(const NSIndexPath& indexPath);
    bool shouldIndentWhileEditingRowAtIndexPath(const NSIndexPath& indexPath);
    std::string titleForDeleteConfirmationButtonForRowAtIndexPath(const NSIndexPath& indexPath);

    std::optional<NSIndexPath> indexPathForSelectedRow() const { return selected_; }
    void selectRowAtIndexPath(const NSIndexPath& indexPath, bool animated);
    void deselectRowAtIndexPath(const NSIndexPath& indexPath, bool animated);

    // Input, as a person would: false when the table refuses (selection not allowed,
    // row not editable or movable, no such row).
    bool userSelectRow(const NSIndexPath& indexPath);
    bool userDeleteRow(const NSIndexPath& indexPath);
    bool userMoveRow(const NSIndexPath& from, const NSIndexPath& to);
    void userScroll(CGPoint offset) { setContentOffset(offset, false); }

    void layoutSubviews() override;

private:
    struct Row {
        double height = 0;
        // Left to the cell; measured once its cell has shown.
        bool automatic = false;
        std::optional<double> measured;
        std::shared_ptr<UITableViewCell> cell;
    };
    struct Section {
        std::vector<Row> rows;
        // The height of the section's first measured automatic row: the estimate of the others.
        std::optional<double> measuredRowHeight;
        double headerHeight = 0;
        double footerHeight = 0;
        std::shared_ptr<UIView> headerView;
        std::shared_ptr<UIView> footerView;
        bool viewsAsked = false;
    };

    void ensureLoaded();
    void loadData();
    void refreshHeights();
    void askAllHeights();
    void clampContentOffset();
    void askSectionHeights(int section);
    void askRowHeight(int section, int row);
    // Sizes an automatic row to its cell, and the section's rows not yet measured with it.
    void measureRow(int section, int row);
    bool isValid(const NSIndexPath& indexPath);
    void recycle(Row& row);
    void recycleAll();
    void setNeedsLayout();
    void showCell(Row& row, const NSIndexPath& indexPath, CGRect frame);
    void showSectionViews(Section& section, int index, CGRect headerFrame, CGRect footerFrame);
    double automaticHeight(const std::optional<std::string>& title) const;
    double tableHeaderHeight() const;

    UITableViewStyle style_;
    UITableViewDataSource* dataSource_ = nullptr;
    UITableViewDelegate* delegate_ = nullptr;
    double rowHeight_ = -1;
    std::shared_ptr<UIView> tableHeaderView_;
    std::shared_ptr<UIView> tableFooterView_;
    bool editing_ = false;
    bool allowsSelection_ = true;
    bool allowsSelectionDuringEditing_ = false;
    UIReuseQueue<UITableViewCell> cellQueue_;
    UIReuseQueue<UITableViewHeaderFooterView> headerFooterQueue_;
    std::vector<Section> sections_;
    bool dataStale_ = true;
    bool needsLayout_ = true;
    bool layingOut_ = false;
    int updateDepth_ = 0;
    CGPoint contentOffset_;
    // The width the heights were last asked at.
    double heightsWidth_ = 0;
    std::optional<NSIndexPath> selected_;
    UITableViewRowAnimation lastRowAnimation_ = UITableViewRowAnimation::None;
};
