#pragma once

#include "platform/ui/ScrollView.h"

#include <compare>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {

class TableView;
class TableViewCell;

struct IndexPath {
    int section = 0, row = 0;
    auto operator<=>(const IndexPath&) const = default;
    static IndexPath forRow(int row, int section = 0) { return {section, row}; }
};

enum class TableViewStyle { Plain, Grouped };
enum class TableViewCellEditingStyle { None, Delete, Insert };
enum class TableViewScrollPosition { None, Top, Middle, Bottom };
enum class TableViewRowAnimation { Fade, Right, Left, Top, Bottom, None, Middle, Automatic };
enum class TableViewCellSeparatorStyle { None, SingleLine, SingleLineEtched };

class TableViewDataSource {
  public:
    virtual ~TableViewDataSource() = default;
    virtual int numberOfSectionsInTableView(TableView&) { return 1; }
    virtual int tableViewNumberOfRowsInSection(TableView&, int section) = 0;
    virtual std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView&, IndexPath) = 0;
    virtual std::optional<std::string> tableViewTitleForHeaderInSection(TableView&, int) {
        return std::nullopt;
    }
    virtual std::optional<std::string> tableViewTitleForFooterInSection(TableView&, int) {
        return std::nullopt;
    }
    virtual bool tableViewCanEditRowAtIndexPath(TableView&, IndexPath) { return true; }
    virtual void tableViewCommitEditingStyleForRowAtIndexPath(TableView&, TableViewCellEditingStyle,
                                                              IndexPath) {}
};

// The table's delegate is also its scroll view delegate.
class TableViewDelegate : public ScrollViewDelegate {
  public:
    // Negative means "use the table's rowHeight".
    virtual double tableViewHeightForRowAtIndexPath(TableView&, IndexPath) { return -1; }
    virtual double tableViewHeightForHeaderInSection(TableView&, int) { return -1; }
    virtual double tableViewHeightForFooterInSection(TableView&, int) { return -1; }
    virtual std::shared_ptr<View> tableViewViewForHeaderInSection(TableView&, int) { return nullptr; }
    virtual void tableViewWillDisplayCellForRowAtIndexPath(TableView&, TableViewCell&, IndexPath) {}
    virtual void tableViewDidSelectRowAtIndexPath(TableView&, IndexPath) {}
    virtual void tableViewDidDeselectRowAtIndexPath(TableView&, IndexPath) {}
    virtual TableViewCellEditingStyle tableViewEditingStyleForRowAtIndexPath(TableView&, IndexPath) {
        return TableViewCellEditingStyle::Delete;
    }
};

// A vertical list of rows in sections. Only the rows inside the visible
// bounds have cells; cells leaving the bounds go to a reuse pool keyed by
// their reuse identifier, which dequeueReusableCell hands out again.
class TableView : public ScrollView {
  public:
    explicit TableView(TableViewStyle style = TableViewStyle::Plain);
    std::string className() const override { return "TableView"; }
    TableViewStyle style() const { return style_; }

    void setDataSource(std::weak_ptr<TableViewDataSource> ds) { dataSource_ = std::move(ds); }
    std::shared_ptr<TableViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setTableDelegate(std::weak_ptr<TableViewDelegate> d);
    std::shared_ptr<TableViewDelegate> tableDelegate() const { return tableDelegate_.lock(); }

    double rowHeight() const { return rowHeight_; }
    void setRowHeight(double h) { rowHeight_ = h; }
    double sectionHeaderHeight() const { return headerHeight_; }
    void setSectionHeaderHeight(double h) { headerHeight_ = h; }
    double sectionFooterHeight() const { return footerHeight_; }
    void setSectionFooterHeight(double h) { footerHeight_ = h; }
    TableViewCellSeparatorStyle separatorStyle() const { return separatorStyle_; }
    void setSeparatorStyle(TableViewCellSeparatorStyle s) { separatorStyle_ = s; }
    std::optional<Color> separatorColor() const { return separatorColor_; }
    void setSeparatorColor(std::optional<Color> c) { separatorColor_ = c; }
    bool allowsSelection() const { return allowsSelection_; }
    void setAllowsSelection(bool on) { allowsSelection_ = on; }
    std::shared_ptr<View> tableHeaderView() const { return headerView_; }
    void setTableHeaderView(std::shared_ptr<View> v);
    std::shared_ptr<View> tableFooterView() const { return footerView_; }
    void setTableFooterView(std::shared_ptr<View> v);
    // Shown behind the cells over the visible area; it does not scroll.
    std::shared_ptr<View> backgroundView() const { return backgroundView_; }
    void setBackgroundView(std::shared_ptr<View> v);

    // Asks the data source again and lays out the visible cells; a row that
    // stays in view is handed its own cell again.
    void reloadData();
    void reloadRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation animation);
    void insertRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation animation);
    void deleteRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation animation);
    std::shared_ptr<TableViewCell> dequeueReusableCell(const std::string& identifier);

    int numberOfSections() const { return static_cast<int>(rows_.size()); }
    int numberOfRowsInSection(int section) const;
    Rect rectForRowAtIndexPath(IndexPath ip) const;
    Rect rectForHeaderInSection(int section) const;
    std::optional<IndexPath> indexPathForRowAtPoint(Point p) const;
    std::optional<IndexPath> indexPathForCell(const TableViewCell& cell) const;
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(IndexPath ip) const;
    std::vector<std::shared_ptr<TableViewCell>> visibleCells() const;
    std::vector<IndexPath> indexPathsForVisibleRows() const;
    // A titled section's header is a view holding one Label with the title.
    std::shared_ptr<View> headerViewForSection(int section) const;

    void scrollToRowAtIndexPath(IndexPath ip, TableViewScrollPosition position, bool animated);
    std::optional<IndexPath> indexPathForSelectedRow() const { return selected_; }
    void selectRowAtIndexPath(std::optional<IndexPath> ip, bool animated, TableViewScrollPosition position);
    void deselectRowAtIndexPath(IndexPath ip, bool animated);

    bool isEditing() const { return editing_; }
    void setEditing(bool on, bool /*animated*/ = false) { editing_ = on; }
    // The user's delete confirmation on a row (swipe, then the delete button).
    bool commitDelete(IndexPath ip);

    // A cell reports a tap; the table selects its row and tells the delegate.
    void cellWasTapped(TableViewCell& cell);
    void layoutSubviews() override;
    bool setProperty(const std::string& key, const nlohmann::json& value) override;

  protected:
    void contentOffsetChanged() override;

  private:
    void computeGeometry();
    void layoutVisibleCells();
    std::shared_ptr<View> titleHeader(const std::string& title, const Rect& frame) const;
    void enqueue(const std::shared_ptr<TableViewCell>& cell);
    // While a reload lays out: the row's own cell, else one whose row left the view.
    std::shared_ptr<TableViewCell> takeReloadedCell(const std::string& identifier, bool ownOnly);
    bool rowInView(const IndexPath& ip) const;
    double headerHeightFor(int section) const;
    double footerHeightFor(int section) const;

    TableViewStyle style_;
    std::weak_ptr<TableViewDataSource> dataSource_;
    std::weak_ptr<TableViewDelegate> tableDelegate_;
    double rowHeight_ = 44, headerHeight_ = 22, footerHeight_ = 0;
    TableViewCellSeparatorStyle separatorStyle_ = TableViewCellSeparatorStyle::SingleLine;
    std::optional<Color> separatorColor_;
    bool allowsSelection_ = true, editing_ = false;
    std::shared_ptr<View> headerView_, footerView_, backgroundView_;

    // Geometry: per section, header rect, row rects, footer rect.
    struct Section {
        Rect header;
        std::vector<Rect> rows;
        Rect footer;
        std::shared_ptr<View> headerView;
    };
    std::vector<Section> sections_;
    std::vector<int> rows_;
    bool loaded_ = false, laying_ = false;
    std::map<IndexPath, std::shared_ptr<TableViewCell>> visible_;
    std::map<std::string, std::vector<std::shared_ptr<TableViewCell>>> pool_;
    // The cells the rows had before a reload, until it has laid them out again.
    std::map<IndexPath, std::shared_ptr<TableViewCell>> reloaded_;
    std::optional<IndexPath> layingRow_;
    std::optional<IndexPath> selected_;
};

} // namespace ui
