/*
 * Runs a table view against data sources that count what they are asked, to pin down when heights
 * and cells are requested, kept or requested again. The sources own the rows: the table reads them
 * through the callbacks, and user actions such as deleting or moving go back to the source, which
 * changes its lists. Layout is lazy, so a test either calls layoutIfNeeded or asks for something
 * that needs the layout before it looks at the counters. Comparing cell pointers shows whether a
 * cell was kept or reused.
 */
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITableViewDelegate.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// A data source and delegate over lists of strings that counts what the table asks.
class CountingSource : public UITableViewDataSource, public UITableViewDelegate {
public:
    std::vector<std::vector<std::string>> sections;
    // Rows with a height of their own; a row without an entry gets the delegate's default.
    std::map<NSIndexPath, double> heights;
    int heightQuestions = 0;
    int cellQuestions = 0;
    // Filled by willDisplayCell in the order in which cells appear, so it can be compared with the
    // visible rows directly.
    std::vector<NSIndexPath> displayed;
    std::vector<NSIndexPath> selected;
    std::vector<std::pair<NSIndexPath, NSIndexPath>> moves;
    // One answer for all rows; set to false it makes the table refuse moves.
    bool movable = true;

    int numberOfSectionsInTableView(UITableView&) override { return static_cast<int>(sections.size()); }
    int numberOfRowsInSection(UITableView&, int section) override {
        return static_cast<int>(sections[section].size());
    }
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView& table,
                                                           const NSIndexPath& indexPath) override {
        ++cellQuestions;
        // Without a registered class the queue returns null when it has no free cell, so the first
        // cells are made here. The text is set on both paths, because a reused cell comes from
        // another row.
        auto cell = table.dequeueReusableCellWithIdentifier("Cell");
        if (!cell) {
            cell = std::make_shared<UITableViewCell>(UITableViewCellStyle::Subtitle, "Cell");
        }
        cell->textLabel()->setText(sections[indexPath.section][indexPath.row]);
        return cell;
    }
    std::optional<std::string> titleForHeaderInSection(UITableView&, int section) override {
        return "Section " + std::to_string(section);
    }
    bool canMoveRowAtIndexPath(UITableView&, const NSIndexPath&) override { return movable; }
    void commitEditingStyle(UITableView& table, UITableViewCellEditingStyle style,
                            const NSIndexPath& indexPath) override {
        if (style == UITableViewCellEditingStyle::Delete) {
            // The row leaves the list before the table is told, so the row count that the table
            // reads afterwards already fits the deletion.
            auto& rows = sections[indexPath.section];
            rows.erase(rows.begin() + indexPath.row);
            table.deleteRowsAtIndexPaths({indexPath}, UITableViewRowAnimation::Middle);
        }
    }
    void moveRowAtIndexPath(UITableView&, const NSIndexPath& from, const NSIndexPath& to) override {
        moves.emplace_back(from, to);
        // Copied before the erase, which destroys the original. The target index counts the rows
        // as they are after the removal: moving 0 to 2 in a, b, c first leaves b, c and then
        // inserts at 2, giving b, c, a.
        auto item = sections[from.section][from.row];
        sections[from.section].erase(sections[from.section].begin() + from.row);
        sections[to.section].insert(sections[to.section].begin() + to.row, item);
    }
    double heightForRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath) override {
        // Counts each question, also those answered with the default below.
        ++heightQuestions;
        auto found = heights.find(indexPath);
        return found != heights.end() ? found->second
                                      : UITableViewDelegate::heightForRowAtIndexPath(table, indexPath);
    }
    void willDisplayCell(UITableView&, UITableViewCell& cell, const NSIndexPath& indexPath) override {
        // Leaves a mark on the cell, by which a test can tell that the cell handed out later is
        // the one announced here.
        cell.setClipsToBounds(true);
        displayed.push_back(indexPath);
    }
    void didSelectRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) override {
        selected.push_back(indexPath);
    }
};

std::vector<std::string> rows(int count) {
    std::vector<std::string> result;
    for (int index = 0; index < count; ++index) {
        result.push_back("row " + std::to_string(index));
    }
    return result;
}

struct TableFixture : ::testing::Test {
    // Declared before the table and so destroyed after it, since the table is given only a pointer
    // to it.
    CountingSource source;
    // 440 points high: ten 44-point rows fit beside the section headers.
    std::shared_ptr<UITableView> table =
        std::make_shared<UITableView>(CGRect(0, 0, 320, 440), UITableViewStyle::Grouped);

    // Fills the lists before the table learns of its source. Nothing is laid out yet, so a test
    // can still change heights between this call and the first layout.
    void show(std::vector<std::vector<std::string>> sections) {
        source.sections = std::move(sections);
        table->setDataSource(&source);
        table->setDelegate(&source);
    }
};

TEST_F(TableFixture, AsksHeightsOfEveryRowButCellsOfVisibleRowsOnly) {
    show({rows(1000)});
    // Asking for the visible rows brings on the first layout. Each height is needed to know where
    // the rows lie, but cells are made only for rows in view.
    const auto visible = table->indexPathsForVisibleRows();
    EXPECT_EQ(source.heightQuestions, 1000);
    ASSERT_FALSE(visible.empty());
    // Ten rows of 44 points fill 440, and a row cut off at an edge may add one, so 12 would mean
    // cells made in advance.
    EXPECT_LT(visible.size(), 12u);
    EXPECT_EQ(source.cellQuestions, static_cast<int>(visible.size()));
    EXPECT_EQ(source.displayed, visible);
    EXPECT_TRUE(table->cellForRowAtIndexPath(visible.front())->clipsToBounds());
    // A row out of view has no cell: the table returns null and does not make one.
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 500}), nullptr);

    // Scrolling asks for the newly visible rows and reuses the cells that left.
    table->userScroll({0, 44 * 500});
    const auto scrolled = table->indexPathsForVisibleRows();
    // The offset is 22000, which is 500 rows of 44. The header above pushes the rows down by less
    // than one row, so the top edge still falls in row 499.
    EXPECT_EQ(scrolled.front().row, 499);
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 500})->textLabel()->text(), "row 500");
    // Scrolling changes no heights, so none is asked for again.
    EXPECT_EQ(source.heightQuestions, 1000);
}

// A source whose subtitle cells have an optional detail line and an optional image, with
// heights left to the cells.
class SelfSizingSource : public UITableViewDataSource, public UITableViewDelegate {
public:
    int count = 1000;
    std::string detail = "com.example.mail";
    std::shared_ptr<UIImage> image;
    int cellQuestions = 0;

    // No height method is overridden in this class, so the table has to measure the cells.
    int numberOfRowsInSection(UITableView&, int) override { return count; }
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView& table, const NSIndexPath&) override {
        ++cellQuestions;
        auto cell = table.dequeueReusableCellWithIdentifier("App");
        if (!cell)
            cell = std::make_shared<UITableViewCell>(UITableViewCellStyle::Subtitle, "App");
        cell->textLabel()->setText("Mail");
        // Detail and image are set even when empty or null; otherwise a reused cell would keep
        // those of its earlier row and be measured with them.
        cell->detailTextLabel()->setText(detail);
        cell->imageView()->setImage(image);
        return cell;
    }
};

TEST(SelfSizingRows, StandardCellsAreAsHighAsTheirContent) {
    struct Case {
        const char* what;
        UITableViewCellStyle style;
        std::string detail;
        double imageSide;
        double accessoryHeight;
        double expected;
    };
    // 44 is the least height and two lines of text need 57. A picture or accessory counts with 12
    // points added: 60 gives 72 and 50 gives 62, while a 29-point icon needs only 41 and leaves
    // the 57 of the text.
    const std::vector<Case> cases = {
        {"a title", UITableViewCellStyle::Default, "", 0, 0, 44},
        {"a title and a detail on the right", UITableViewCellStyle::Value1, "On", 0, 0, 44},
        {"a title over a detail", UITableViewCellStyle::Subtitle, "Developer", 0, 0, 57},
        {"a subtitle cell without its detail", UITableViewCellStyle::Subtitle, "", 0, 0, 44},
        {"a 29-point icon", UITableViewCellStyle::Subtitle, "com.example.mail", 29, 0, 57},
        {"a 60-point picture", UITableViewCellStyle::Default, "", 60, 0, 72},
        {"a tall accessory view", UITableViewCellStyle::Default, "", 0, 50, 62},
    };
    for (const Case& check : cases) {
        UITableViewCell cell(check.style, "cell");
        cell.textLabel()->setText("Title");
        // The Default style has no detail label and returns null for it.
        if (cell.detailTextLabel())
            cell.detailTextLabel()->setText(check.detail);
        if (check.imageSide > 0)
            cell.imageView()->setImage(
                UIImage::transparentImageWithSize({check.imageSide, check.imageSide}, 2));
        if (check.accessoryHeight > 0)
            cell.setAccessoryView(std::make_shared<UIView>(CGRect(0, 0, 60, check.accessoryHeight)));
        EXPECT_EQ(cell.systemLayoutSizeFittingSize({320, 0}).height, check.expected) << check.what;
    }
    UITableViewCell subtitle(UITableViewCellStyle::Subtitle);
    EXPECT_EQ(subtitle.textLabel()->font().pointSize(), 17);
    EXPECT_EQ(subtitle.detailTextLabel()->font().pointSize(), 12);
}

TEST(SelfSizingRows, TheFirstShownCellSizesItsSectionWithoutAskingForMoreCells) {
    SelfSizingSource source;
    source.image = UIImage::transparentImageWithSize({29, 29}, 2);
    auto table = std::make_shared<UITableView>(CGRect(0, 0, 320, 440), UITableViewStyle::Grouped);
    table->setDataSource(&source);
    table->setDelegate(&source);
    const auto visible = table->indexPathsForVisibleRows();
    // Measuring uses the cells that are shown anyway: as many questions as visible rows, not one
    // for each of the 1000.
    EXPECT_EQ(source.cellQuestions, static_cast<int>(visible.size()));
    EXPECT_LT(visible.size(), 9u) << "57-point rows, fewer than 44-point ones would be";
    const auto heights = table->rowHeightsInSection(0);
    // All 1000 rows have the measured height, also those that never had a cell, so the end of the
    // content is right at once: the last row ends 57000 points below the header.
    EXPECT_TRUE(std::ranges::all_of(heights, [](double height) { return height == 57; }));
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 999}).maxY(),
              table->rectForHeaderInSection(0).maxY() + 57 * 1000);
    for (const auto& indexPath : visible)
        EXPECT_EQ(table->cellForRowAtIndexPath(indexPath)->frame().height(), 57);

    // A reloaded row is measured again; a fixed row height is kept as it is.
    source.detail.clear();
    table->reloadRowsAtIndexPaths({{0, 0}}, UITableViewRowAnimation::None);
    table->layoutIfNeeded();
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 0}).height(), 44);
    // A fixed height replaces the measured one, also for rows that were already measured.
    table->setRowHeight(50);
    table->layoutIfNeeded();
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 3}).height(), 50);
}

// A source of one row per section whose footers are the given texts.
class FooterSource : public UITableViewDataSource {
public:
    std::vector<std::string> footers;
    int numberOfSectionsInTableView(UITableView&) override { return static_cast<int>(footers.size()); }
    int numberOfRowsInSection(UITableView&, int) override { return 1; }
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView& table,
                                                           const NSIndexPath& indexPath) override {
        // The form with an index path returns a cell even when no class was registered, so no null
        // check is needed here.
        return table.dequeueReusableCellWithIdentifier("Cell", indexPath);
    }
    std::optional<std::string> titleForFooterInSection(UITableView&, int section) override {
        return footers[section];
    }
};

TEST(SectionTitles, AFooterIsAsHighAsItsLinesAtTheTablesWidth) {
    FooterSource source;
    // The spaces let the second text break between its three long words; how many lines that takes
    // depends on the width.
    source.footers = {"Short.",
                      std::string(60, 'x') + " " + std::string(60, 'y') + " " + std::string(60, 'z')};
    auto table = std::make_shared<UITableView>(CGRect(0, 0, 390, 844), UITableViewStyle::Grouped);
    table->setDataSource(&source);
    // There is no layout call before this: asking for the rectangle is enough to have the footer
    // measured.
    const double oneLine = table->rectForFooterInSection(0).height();
    EXPECT_EQ(oneLine, 38);
    const double tall = table->rectForFooterInSection(1).height();
    // More than 38 + 13 = 51 points, so at least one further line has been given room.
    EXPECT_GT(tall, oneLine + 13) << "several lines of 13-point text";
    // Wider, the long footer needs fewer lines.
    table->setFrame({0, 0, 1180, 820});
    EXPECT_LT(table->rectForFooterInSection(1).height(), tall);
    EXPECT_EQ(table->rectForFooterInSection(0).height(), 38);
}

TEST_F(TableFixture, UpdatesReaskHeightsWithoutAskingCells) {
    show({rows(5)});
    // Set after show() but before the first layout, which is when heights are asked for.
    source.heights[{0, 1}] = 0.01;
    table->layoutIfNeeded();
    const int cellsBefore = source.cellQuestions;
    const int heightsBefore = source.heightQuestions;
    EXPECT_DOUBLE_EQ(table->rectForRowAtIndexPath({0, 1}).height(), 0.01);

    source.heights.erase({0, 1});
    // An empty pair of calls is the way to have heights read again: row 1 goes back to 44 as its
    // entry is gone.
    table->beginUpdates();
    table->endUpdates();
    EXPECT_DOUBLE_EQ(table->rectForRowAtIndexPath({0, 1}).height(), 44);
    table->layoutIfNeeded();
    // Five rows, five more questions: the layout call after the update does not ask a second time.
    EXPECT_EQ(source.heightQuestions, heightsBefore + 5);
    EXPECT_EQ(source.cellQuestions, cellsBefore);

    // A reload, unlike the update above, asks for cells too, and all five rows are in view.
    table->reloadData();
    table->layoutIfNeeded();
    EXPECT_EQ(source.cellQuestions, cellsBefore + 5);
}

TEST_F(TableFixture, SectionsTitlesAndGeometry) {
    show({rows(2), rows(3)});
    EXPECT_EQ(table->numberOfSections(), 2);
    EXPECT_EQ(table->numberOfRowsInSection(1), 3);
    EXPECT_EQ(table->titleForHeaderInSection(1), "Section 1");
    // The source gives headers but no footers, and a missing title is nullopt, not an empty text.
    EXPECT_EQ(table->titleForFooterInSection(1), std::nullopt);
    const CGRect firstRowOfSecond = table->rectForRowAtIndexPath({1, 0});
    // The parts follow each other without gaps: a section's first row starts where its header
    // ends, and the content ends with the last footer, even one without a title.
    EXPECT_DOUBLE_EQ(firstRowOfSecond.minY(), table->rectForHeaderInSection(1).maxY());
    EXPECT_DOUBLE_EQ(table->contentSize().height, table->rectForFooterInSection(1).maxY());
}

TEST_F(TableFixture, SelectionFollowsTheEditingRules) {
    show({rows(3)});
    struct Case {
        bool editing;
        bool allowsDuringEditing;
        bool selects;
    };
    // Selection works outside editing, and during editing only when it is allowed.
    for (const Case& c : {Case{false, false, true}, Case{true, false, false}, Case{true, true, true}}) {
        source.selected.clear();
        table->setEditing(c.editing);
        table->setAllowsSelectionDuringEditing(c.allowsDuringEditing);
        // The result, the delegate's call and the table's own selection must agree: a refused tap
        // leaves no trace in any of them.
        EXPECT_EQ(table->userSelectRow({0, 1}), c.selects);
        EXPECT_EQ(source.selected.size(), c.selects ? 1u : 0u);
        EXPECT_EQ(table->indexPathForSelectedRow().has_value(), c.selects);
        if (c.selects) {
            EXPECT_TRUE(table->cellForRowAtIndexPath({0, 1})->isSelected());
            // Clears the selection, so that the next case starts with none and cannot pass on a
            // leftover.
            table->deselectRowAtIndexPath({0, 1}, true);
            EXPECT_FALSE(table->cellForRowAtIndexPath({0, 1})->isSelected());
        }
    }
    // Row 7 of three rows is refused. The last case left editing on, which is why the visible cell
    // below reports it.
    EXPECT_FALSE(table->userSelectRow({0, 7}));
    EXPECT_TRUE(table->cellForRowAtIndexPath({0, 0})->isEditing());
}

TEST_F(TableFixture, DeletingARowKeepsTheOtherCells) {
    show({rows(4)});
    // Fetching the cell brings on the layout, so the count read next already includes the first
    // cells.
    auto third = table->cellForRowAtIndexPath({0, 2});
    const int cellsBefore = source.cellQuestions;
    // The table asks the source to commit the deletion, and the source then tells the table to
    // drop the row. Old row 2 becomes row 1 and must keep its very cell; since all four rows were
    // in view, no new one is needed.
    ASSERT_TRUE(table->userDeleteRow({0, 1}));
    EXPECT_EQ(table->numberOfRowsInSection(0), 3);
    EXPECT_EQ(table->lastRowAnimation(), UITableViewRowAnimation::Middle);
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 1}), third);
    EXPECT_EQ(source.cellQuestions, cellsBefore);
}

TEST_F(TableFixture, RowsWithoutDeleteStyleCannotBeDeleted) {
    struct NoDelete : CountingSource {
        // A style of None stops the deletion before the source is asked to commit it, so both of
        // its rows remain.
        UITableViewCellEditingStyle editingStyleForRowAtIndexPath(UITableView&, const NSIndexPath&) override {
            return UITableViewCellEditingStyle::None;
        }
    } noDelete;
    noDelete.sections = {rows(2)};
    table->setDataSource(&noDelete);
    table->setDelegate(&noDelete);
    EXPECT_FALSE(table->userDeleteRow({0, 0}));
    EXPECT_EQ(noDelete.sections[0].size(), 2u);
}

TEST_F(TableFixture, MovingARowTellsTheDataSourceAndMovesTheCell) {
    show({{"a", "b", "c"}, {"d"}});
    auto a = table->cellForRowAtIndexPath({0, 0});
    const int cellsBefore = source.cellQuestions;
    // The target is the place after the removal, so 2 is the end of a section of three.
    ASSERT_TRUE(table->userMoveRow({0, 0}, {0, 2}));
    EXPECT_EQ(source.sections[0], (std::vector<std::string>{"b", "c", "a"}));
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 2}), a);
    // In the other section no row is removed, so index 1, just past its single row, is allowed and
    // appends.
    ASSERT_TRUE(table->userMoveRow({0, 2}, {1, 1}));
    EXPECT_EQ(source.sections[1], (std::vector<std::string>{"d", "a"}));
    EXPECT_EQ(source.cellQuestions, cellsBefore);

    EXPECT_FALSE(table->userMoveRow({0, 0}, {0, 2})); // past the end of its own section
    source.movable = false;
    // The target is within the section this time, so only the source's refusal can stop the move.
    // Neither refused move reaches moveRowAtIndexPath, and the count stays at 2.
    EXPECT_FALSE(table->userMoveRow({0, 0}, {0, 1}));
    EXPECT_EQ(source.moves.size(), 2u);
}

TEST_F(TableFixture, CellsAreReusedByIdentifier) {
    // With nothing registered or queued, the plain form returns null, while the form with an index
    // path makes a cell.
    EXPECT_EQ(table->dequeueReusableCellWithIdentifier("Cell"), nullptr);
    EXPECT_NE(table->dequeueReusableCellWithIdentifier("Cell", {0, 0}), nullptr);

    // Once a class is registered the plain form makes cells too. They have the Default style,
    // hence no detail label.
    table->registerClass<UITableViewCell>("Registered");
    auto made = table->dequeueReusableCellWithIdentifier("Registered");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->reuseIdentifier(), "Registered");
    EXPECT_EQ(made->style(), UITableViewCellStyle::Default);
    EXPECT_EQ(made->detailTextLabel(), nullptr);

    show({rows(3)});
    // Held here so that their addresses can be compared after the reload; a new cell in their
    // place would not be found among them.
    const auto shown = table->visibleCells();
    table->reloadData();
    table->layoutIfNeeded();
    // Every cell of the reload came back out of the queue, reset.
    for (const auto& cell : table->visibleCells()) {
        EXPECT_NE(std::find(shown.begin(), shown.end(), cell), shown.end());
        EXPECT_FALSE(cell->isSelected());
    }
}

TEST_F(TableFixture, WidthChangeLaysOutHeaderViews) {
    struct HeaderSource : CountingSource {
        std::vector<double> headerWidths;
        struct Header : UIView {
            std::vector<double>* widths = nullptr;
            // Notes each width the table gives the header, whichever way the change came about.
            void setFrame(CGRect frame) override {
                UIView::setFrame(frame);
                widths->push_back(frame.width());
            }
        };
        std::shared_ptr<UIView> viewForHeaderInSection(UITableView&, int) override {
            auto header = std::make_shared<Header>();
            // Must be set before the header is returned, since setFrame writes through this
            // pointer without checking it.
            header->widths = &headerWidths;
            return header;
        }
        double heightForHeaderInSection(UITableView&, int) override { return 192; }
    } headers;
    headers.sections = {rows(2)};
    auto window = std::make_shared<UIWindow>(CGRect(0, 0, 390, 844));
    auto controller = std::make_shared<UIViewController>();
    window->setRootViewController(controller);
    // The table starts at the view's full size, because the flexible mask then carries on from
    // this frame when the view changes.
    table->setFrame(controller->view()->bounds());
    table->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    controller->view()->addSubview(table);
    table->setDataSource(&headers);
    table->setDelegate(&headers);
    table->layoutIfNeeded();
    EXPECT_DOUBLE_EQ(table->rectForHeaderInSection(0).height(), 192);

    // Turns the window on its side. The new width has to pass from window to root view to table to
    // header without a call to layoutIfNeeded here.
    window->setFrame(CGRect(0, 0, 844, 390));
    // back() on an empty list would be undefined, so the test ends here if no width was noted.
    ASSERT_FALSE(headers.headerWidths.empty());
    EXPECT_DOUBLE_EQ(headers.headerWidths.back(), 844);
    EXPECT_DOUBLE_EQ(table->headerViewForSection(0)->frame().height(), 192);
}

// A search that leaves fewer rows after scrolling to the bottom shows them, not an empty
// stretch below the content.
TEST_F(TableFixture, AReloadThatShrinksTheContentBringsTheOffsetBack) {
    show({rows(100)});
    // The table is 440 points high, so this offset shows the very end of the content.
    table->userScroll({0, table->contentSize().height - 440});
    source.sections = {rows(3)};
    table->reloadData();
    EXPECT_EQ(table->indexPathsForVisibleRows().size(), 3u);
    // Three rows fit in the table, so there is nothing to scroll and the offset returns to the
    // top.
    EXPECT_DOUBLE_EQ(table->contentOffset().y, 0);

    source.sections = {rows(30)};
    table->reloadData();
    table->userScroll({0, table->contentSize().height - 440});
    const double bottom = table->contentOffset().y;
    source.sections = {rows(25)};
    table->reloadData();
    table->layoutIfNeeded();
    // Five rows fewer make the content 5 * 44 = 220 points shorter. The offset moves up by just
    // that, to the new bottom and not to the top, and the last row is in view.
    EXPECT_DOUBLE_EQ(table->contentOffset().y, bottom - 5 * 44);
    EXPECT_EQ(table->indexPathsForVisibleRows().back().row, 24);
}

} // namespace
