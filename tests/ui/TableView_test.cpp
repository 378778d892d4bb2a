/*
 * Exercises TableView against Rows, a data source and delegate over 100 strings with fixed
 * 65-point rows. The tests check that cells are created only for visible rows and reused, that a
 * reload keeps each row's cell, and cover selection, scrolling to a rect or row, deletion and
 * where the background view sits. Rows counts the cells it had to create and the distinct cell
 * objects it returned, so a test can tell reuse from creation. The fixture fills the items before
 * the first reloadData, so the table sees all 100 rows in its first layout.
 */
#include "tests/support/UiTest.h"

#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

#include <map>
#include <set>

using namespace ui;

namespace {

class Rows : public TableViewDataSource, public TableViewDelegate {
  public:
    std::vector<std::string> items;
    // Increases only when dequeueing gives nothing, so it counts new cells and never reused ones.
    int made = 0;
    std::vector<IndexPath> selected;
    // Cell addresses used as identities; a cell returned many times is counted once.
    std::set<const TableViewCell*> distinct;

    int tableViewNumberOfRowsInSection(TableView&, int) override { return static_cast<int>(items.size()); }
    std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView& table, IndexPath ip) override {
        // Reuse works only because the identifier given at construction below is the same "cell".
        auto cell = table.dequeueReusableCell("cell");
        if (!cell) {
            cell = std::make_shared<TableViewCell>(TableViewCellStyle::Subtitle, "cell");
            ++made;
        }
        distinct.insert(cell.get());
        // The section is ignored; the row indexes items directly.
        cell->textLabel()->setText(items[static_cast<size_t>(ip.row)]);
        return cell;
    }
    double tableViewHeightForRowAtIndexPath(TableView&, IndexPath) override { return 65; }
    void tableViewDidSelectRowAtIndexPath(TableView& table, IndexPath ip) override {
        selected.push_back(ip);
        // Deselecting inside the callback means that by the time the tap returns, no row is
        // selected.
        table.deselectRowAtIndexPath(ip, true);
    }
    // Row 0 is never editable, so commitDelete on it returns false.
    bool tableViewCanEditRowAtIndexPath(TableView&, IndexPath ip) override { return ip.row != 0; }
    void tableViewCommitEditingStyleForRowAtIndexPath(TableView& table, TableViewCellEditingStyle,
                                                      IndexPath ip) override {
        // Items shrink before the table is told of the deletion, so the count it reads back is
        // already 99.
        items.erase(items.begin() + ip.row);
        table.deleteRowsAtIndexPaths({ip}, TableViewRowAnimation::Fade);
    }
};

} // namespace

class TableViewTest : public testsupport::UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        for (int i = 0; i < 100; ++i)
            rows->items.push_back("row " + std::to_string(i));
        table = std::make_shared<TableView>();
        // 325 / 65 = 5 rows exactly, with no partial row at offset 0.
        table->setFrame({0, 0, 320, 325}); // five rows of 65
        table->setDataSource(rows);
        table->setTableDelegate(rows);
        window->addSubview(table);
        table->reloadData();
    }
    std::shared_ptr<Rows> rows = std::make_shared<Rows>();
    std::shared_ptr<TableView> table;
};

TEST_F(TableViewTest, OnlyVisibleRowsHaveCellsAndScrolledOutCellsAreReused) {
    // 100 rows × 65 = 6500.
    EXPECT_EQ(table->contentSize().height, 6500);
    EXPECT_EQ(table->visibleCells().size(), 5u);
    EXPECT_EQ(rows->made, 5);
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 4})->textLabel()->text(), "row 4");
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 5}), nullptr);

    // Steps of 20 points; at an offset that is not a multiple of 65, six rows are partly in view,
    // so a few more than five cells are needed. The last offset reached is 6160, the largest
    // multiple of 20 not past 6175.
    for (int y = 0; y <= 6500 - 325; y += 20)
        table->setContentOffset({0, static_cast<double>(y)});
    EXPECT_LE(rows->made, 7); // a few extra for partly visible rows, never one per row
    // Each cell handed out was either created here or dequeued from those, so the two counts
    // match.
    EXPECT_EQ(rows->distinct.size(), static_cast<size_t>(rows->made));
    // At offset 6160 the rows from 6160/65 ≈ 94.8 to 6485/65 ≈ 99.8 are in view, so row 99 has a
    // cell.
    auto last = table->cellForRowAtIndexPath({0, 99});
    ASSERT_TRUE(last);
    EXPECT_EQ(last->textLabel()->text(), "row 99");
    // Cell frames are in content coordinates: 99 × 65 = 6435.
    EXPECT_EQ(last->frame(), Rect(0, 99 * 65, 320, 65));

    table->reloadData(); // reload reuses too
    EXPECT_LE(rows->made, 7);
}

// A reload hands each row that stays in view its own cell back, so what a
// cell shows beyond its data (a menu opened on it) is not moved to another row.
TEST_F(TableViewTest, AReloadGivesEachVisibleRowItsOwnCell) {
    // 650 / 65 = 10, so rows 10 to 14 are in view.
    table->setContentOffset({0, 650});
    std::map<int, const TableViewCell*> before;
    for (int r = 10; r < 15; ++r)
        before[r] = table->cellForRowAtIndexPath({0, r}).get();
    const int made = rows->made;
    table->reloadData();
    for (int r = 10; r < 15; ++r)
        EXPECT_EQ(table->cellForRowAtIndexPath({0, r}).get(), before[r]) << "row " << r;
    EXPECT_EQ(rows->made, made);

    // Rows that scroll out while reloading leave their cells to the others.
    rows->items.erase(rows->items.begin(), rows->items.begin() + 90);
    // With 10 items left, a full page of rows still shows, and made is unchanged: the cells of
    // rows that went out of view serve the new visible rows without any new cell being made.
    table->reloadData();
    EXPECT_EQ(table->visibleCells().size(), 5u);
    EXPECT_EQ(rows->made, made);
}

TEST_F(TableViewTest, TapSelectsTheRowThroughTheDelegate) {
    // Tapping the label inside the cell still reaches the table's row selection.
    driver.tap(table->cellForRowAtIndexPath({0, 2})->textLabel());
    EXPECT_EQ(rows->selected, (std::vector<IndexPath>{{0, 2}}));
    EXPECT_FALSE(table->indexPathForSelectedRow()); // the delegate deselected it
    EXPECT_FALSE(table->cellForRowAtIndexPath({0, 2})->isSelected());

    // A drag over the rows scrolls instead of selecting.
    driver.drag({160, 300}, {160, 100}, 5, 0.5);
    // Still one selection: the drag added none.
    EXPECT_EQ(rows->selected.size(), 1u);
}

TEST_F(TableViewTest, ScrollRectToVisibleAndDelete) {
    table->setContentOffset({0, 1000});
    // The rect at the top of the content brings the offset from 1000 back to 0.
    table->scrollRectToVisible({0, 0, 1, 1}, false);
    EXPECT_EQ(table->contentOffset(), (Point{0, 0}));
    // Top aligns row 50's top with the top of the view: 50 × 65 = 3250.
    table->scrollToRowAtIndexPath({0, 50}, TableViewScrollPosition::Top, false);
    EXPECT_EQ(table->contentOffset().y, 50 * 65);

    EXPECT_FALSE(table->commitDelete({0, 0})); // not editable
    // Deletion goes through tableViewCommitEditingStyleForRowAtIndexPath, which removes item 51
    // from Rows.
    EXPECT_TRUE(table->commitDelete({0, 51}));
    EXPECT_EQ(table->numberOfRowsInSection(0), 99);
    // After "row 51" is removed, index 51 holds "row 52".
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 51})->textLabel()->text(), "row 52");
}

TEST_F(TableViewTest, BackgroundViewStaysBehindTheCellsOverTheVisibleArea) {
    auto background = std::make_shared<ImageView>();
    table->setBackgroundView(background);
    table->setContentOffset({0, 650});
    // The background covers the visible area: y follows the 650 offset and the height is the
    // table's 325.
    EXPECT_EQ(background->frame(), Rect(0, 650, 320, 325));
    // Front of subviews is the back-most view, so cells added after it draw over it.
    EXPECT_EQ(table->subviews().front(), background);
    // Front-most last: every cell is drawn over it and gets the touches.
    for (auto& cell : table->visibleCells()) {
        // A hit at each cell's centre must land in that cell or inside it, never on the
        // background.
        auto hit = table->hitTest(cell->center());
        EXPECT_TRUE(hit && hit->isDescendantOf(cell.get())) << cell->textLabel()->text();
    }
}
