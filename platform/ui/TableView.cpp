/*
 * Lays a table out from its data source and delegate, keeping cells only for rows in view.
 * computeGeometry measures every section header, row and footer into sections_ and rows_ and sets
 * the content size; layoutVisibleCells, run on each layout and offset change, pools cells whose
 * rows left the bounds and asks the data source for rows that entered, keeping them in visible_.
 * reloadData moves the visible cells into reloaded_ for one layout pass so dequeueReusableCell can
 * give each row its old cell back, then pools the rest. The selection is an index path kept across
 * reloads while in range.
 */
#include "platform/ui/TableView.h"

#include "platform/ui/Label.h"
#include "platform/ui/LayoutValues.h"
#include "platform/ui/TableViewCell.h"

#include <algorithm>

namespace ui {

// Grouped tables start with 10-point headers and footers; vertical bounce lets even a short table
// be dragged.
TableView::TableView(TableViewStyle style) : style_(style) {
    setAlwaysBounceVertical(true);
    if (style == TableViewStyle::Grouped) headerHeight_ = 10, footerHeight_ = 10;
    setBackgroundColor(style == TableViewStyle::Grouped ? Color::rgba(0.94, 0.94, 0.96) : Color::white());
}

void TableView::setTableDelegate(std::weak_ptr<TableViewDelegate> d) {
    tableDelegate_ = d;
    // The scroll delegate is the same object, held weakly; if d has already expired it is left
    // empty.
    setDelegate(std::weak_ptr<ScrollViewDelegate>(d.lock()));
}

void TableView::setTableHeaderView(std::shared_ptr<View> v) {
    if (headerView_) headerView_->removeFromSuperview();
    headerView_ = std::move(v);
    if (headerView_) addSubview(headerView_);
    // The header's height moves every row, so a loaded table is measured again.
    if (loaded_) reloadData();
}

void TableView::setTableFooterView(std::shared_ptr<View> v) {
    if (footerView_) footerView_->removeFromSuperview();
    footerView_ = std::move(v);
    if (footerView_) addSubview(footerView_);
    if (loaded_) reloadData();
}

void TableView::setBackgroundView(std::shared_ptr<View> v) {
    if (backgroundView_) backgroundView_->removeFromSuperview();
    backgroundView_ = std::move(v);
    if (!backgroundView_) return;
    // At index 0 it sits behind the cells, which go above it; its frame follows the bounds on each
    // layout pass.
    insertSubviewAt(backgroundView_, 0);
    backgroundView_->setFrame(bounds());
}

double TableView::headerHeightFor(int section) const {
    // The data source and delegate calls take a non-const table.
    auto self = const_cast<TableView*>(this);
    if (auto d = tableDelegate()) {
        double h = d->tableViewHeightForHeaderInSection(*self, section);
        // A negative height from the delegate means no answer and falls through to the defaults.
        if (h >= 0) return h;
    }
    auto ds = dataSource();
    bool titled = ds && ds->tableViewTitleForHeaderInSection(*self, section);
    if (style_ == TableViewStyle::Plain) return titled ? headerHeight_ : 0;
    // Example with headerHeight_ 10: a titled grouped section gets 44, an untitled one 10; a plain
    // section gets 10 titled, 0 untitled.
    return titled ? std::max(headerHeight_, 44.0) : headerHeight_;
}

double TableView::footerHeightFor(int section) const {
    auto self = const_cast<TableView*>(this);
    if (auto d = tableDelegate()) {
        double h = d->tableViewHeightForFooterInSection(*self, section);
        if (h >= 0) return h;
    }
    return footerHeight_;
}

// A section's title on a pale band (plain tables), inset from the left edge.
std::shared_ptr<View> TableView::titleHeader(const std::string& title, const Rect& frame) const {
    auto header = std::make_shared<View>();
    header->setFrame(frame);
    bool plain = style_ == TableViewStyle::Plain;
    header->setBackgroundColor(plain ? Color::white(0.97, 0.95) : Color::clear());
    auto label = std::make_shared<Label>();
    label->setFrame({15, 0, std::max(0.0, frame.width() - 30), frame.height()});
    label->setText(title);
    label->setFont(Font::boldSystem(plain ? 15 : 14));
    label->setTextColor(Color::darkGray());
    header->addSubview(label);
    return header;
}

void TableView::computeGeometry() {
    auto ds = dataSource();
    auto d = tableDelegate();
    for (auto& s : sections_) {
        // Old section header views leave the view before the sections holding them are cleared.
        if (s.headerView) s.headerView->removeFromSuperview();
    }
    sections_.clear();
    rows_.clear();
    // Negative counts from the data source read as 0; y runs down the content, starting under the
    // table header view, which keeps its own height.
    int count = ds ? std::max(0, ds->numberOfSectionsInTableView(*this)) : 0;
    double w = bounds().width();
    double y = headerView_ ? headerView_->bounds().height() : 0;
    if (headerView_) headerView_->setFrame({0, 0, w, y});
    for (int s = 0; s < count; ++s) {
        Section sec;
        int n = std::max(0, ds->tableViewNumberOfRowsInSection(*this, s));
        rows_.push_back(n);
        double hh = headerHeightFor(s);
        sec.header = {0, y, w, hh};
        y += hh;
        for (int r = 0; r < n; ++r) {
            double h = d ? d->tableViewHeightForRowAtIndexPath(*this, {s, r}) : -1;
            // A negative delegate row height falls back to rowHeight_.
            if (h < 0) h = rowHeight_;
            sec.rows.push_back({0, y, w, h});
            y += h;
        }
        double fh = footerHeightFor(s);
        sec.footer = {0, y, w, fh};
        // Example: grouped, 10-point header and footer, two 44-point rows: this section spans 108
        // points.
        y += fh;
        // A header view is built only for a section with height; the delegate's view wins over a
        // title label. ds is non-null here, since count is 0 without it.
        if (hh > 0) {
            sec.headerView = d ? d->tableViewViewForHeaderInSection(*this, s) : nullptr;
            if (!sec.headerView) {
                if (auto title = ds->tableViewTitleForHeaderInSection(*this, s))
                    sec.headerView = titleHeader(*title, sec.header);
            }
            if (sec.headerView) {
                sec.headerView->setFrame(sec.header);
                addSubview(sec.headerView);
            }
        }
        sections_.push_back(std::move(sec));
    }
    if (footerView_) {
        footerView_->setFrame({0, y, w, footerView_->bounds().height()});
        y += footerView_->bounds().height();
    }
    setContentSize({w, y});
}

void TableView::enqueue(const std::shared_ptr<TableViewCell>& cell) {
    cell->removeFromSuperview();
    // A cell with an empty identifier is dropped rather than pooled.
    if (!cell->reuseIdentifier().empty()) pool_[cell->reuseIdentifier()].push_back(cell);
}

// Looks first for the cell the row being laid out had before the reload, then the pool, then any
// reloaded cell of this identifier whose row is out of view; whichever is found is prepared for
// reuse, and null comes back when none is.
std::shared_ptr<TableViewCell> TableView::dequeueReusableCell(const std::string& identifier) {
    auto cell = takeReloadedCell(identifier, true);
    if (!cell) {
        auto it = pool_.find(identifier);
        if (it != pool_.end() && !it->second.empty()) {
            cell = it->second.back();
            it->second.pop_back();
        }
    }
    if (!cell) cell = takeReloadedCell(identifier, false);
    if (cell) cell->prepareForReuse();
    return cell;
}

std::shared_ptr<TableViewCell> TableView::takeReloadedCell(const std::string& identifier, bool ownOnly) {
    // layingRow_ is set only while layoutVisibleCells asks the data source for a cell, so outside
    // that the own-row lookup finds nothing.
    auto mine = layingRow_ ? reloaded_.find(*layingRow_) : reloaded_.end();
    auto it = mine;
    if (!ownOnly) {
        // Rows still in view are skipped so a cell is not taken from a row that will ask for it
        // back.
        it = std::find_if(reloaded_.begin(), reloaded_.end(), [&](const auto& entry) {
            return entry.second->reuseIdentifier() == identifier && !rowInView(entry.first);
        });
    }
    // On a mismatch the entry stays, and reloadData pools it at the end.
    if (it == reloaded_.end() || it->second->reuseIdentifier() != identifier) return nullptr;
    auto cell = it->second;
    reloaded_.erase(it);
    return cell;
}

bool TableView::rowInView(const IndexPath& ip) const {
    // Checks against the geometry and bounds as they now stand, after the reload's new
    // measurement.
    if (ip.section < 0 || ip.section >= numberOfSections() || ip.row < 0) return false;
    const auto& rows = sections_[static_cast<size_t>(ip.section)].rows;
    return static_cast<size_t>(ip.row) < rows.size() &&
           rows[static_cast<size_t>(ip.row)].intersects(bounds());
}

void TableView::reloadData() {
    // Set first, since layoutVisibleCells does nothing for an unloaded table.
    loaded_ = true;
    // Each row that stays in view gets its own cell back (what the cell shows
    // beyond the row's data, such as a menu opened on it, stays with the row).
    reloaded_ = std::move(visible_);
    visible_.clear();
    for (auto& [ip, cell] : reloaded_)
        cell->removeFromSuperview();
    computeGeometry();
    // A selection past the new counts is dropped; one still in range stays, even if it now names
    // another item.
    if (selected_ && (selected_->section >= numberOfSections() ||
                      selected_->row >= numberOfRowsInSection(selected_->section))) {
        selected_.reset();
    }
    // The offset may now be past the end.
    Point o = contentOffset(), hi = maximumOffset();
    // Pulled back without animation, and not during a drag, which keeps following the finger.
    if (o.y > hi.y && !isDragging()) setContentOffset({o.x, hi.y});
    layoutVisibleCells();
    // Reloaded cells that no row took back go to the pool.
    for (auto& [ip, cell] : reloaded_)
        enqueue(cell);
    reloaded_.clear();
}

void TableView::layoutVisibleCells() {
    if (backgroundView_) backgroundView_->setFrame(bounds());
    // laying_ stops a nested pass when the data source or a cell's layout moves the offset or asks
    // for layout mid-pass.
    if (laying_ || !loaded_) return;
    auto ds = dataSource();
    if (!ds) return;
    laying_ = true;
    Rect visible = bounds();
    // Cells that left the visible area go back to the pool first, so the
    // rows coming in can reuse them.
    for (auto it = visible_.begin(); it != visible_.end();) {
        if (!rectForRowAtIndexPath(it->first).intersects(visible)) {
            enqueue(it->second);
            it = visible_.erase(it);
        } else {
            ++it;
        }
    }
    auto self = std::static_pointer_cast<TableView>(shared_from_this());
    for (int s = 0; s < numberOfSections(); ++s) {
        const auto& rows = sections_[static_cast<size_t>(s)].rows;
        for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
            const Rect& rect = rows[static_cast<size_t>(r)];
            // Rows with a cell already keep it; only newly visible rows are asked for.
            if (!rect.intersects(visible) || visible_.count({s, r})) continue;
            layingRow_ = IndexPath{s, r};
            auto cell = ds->tableViewCellForRowAtIndexPath(*this, {s, r});
            layingRow_.reset();
            // A row given no cell stays empty and is asked again on the next pass.
            if (!cell) continue;
            cell->setTableView(self);
            cell->setFrame(rect);
            cell->setSelected(selected_ && *selected_ == IndexPath{s, r});
            if (auto d = tableDelegate()) d->tableViewWillDisplayCellForRowAtIndexPath(*this, *cell, {s, r});
            // Cells go below the section header views added by computeGeometry, and above the
            // background.
            if (backgroundView_)
                insertSubviewAbove(cell, backgroundView_);
            else
                insertSubviewAt(cell, 0);
            cell->setNeedsLayout();
            cell->layoutIfNeeded();
            visible_[{s, r}] = cell;
        }
    }
    laying_ = false;
}

void TableView::contentOffsetChanged() {
    layoutVisibleCells();
}

void TableView::layoutSubviews() {
    if (!loaded_)
        reloadData();
    else
        layoutVisibleCells();
}

// Listed visible cells go to the pool and their rows are asked for again; the geometry is not
// measured again, and paths out of view and the animation are ignored.
void TableView::reloadRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation) {
    for (auto& ip : paths) {
        auto it = visible_.find(ip);
        if (it == visible_.end()) continue;
        enqueue(it->second);
        visible_.erase(it);
    }
    layoutVisibleCells();
}

// Both ignore the paths and the animation and reload the whole table.
void TableView::insertRowsAtIndexPaths(const std::vector<IndexPath>&, TableViewRowAnimation) {
    reloadData();
}
void TableView::deleteRowsAtIndexPaths(const std::vector<IndexPath>&, TableViewRowAnimation) {
    reloadData();
}

int TableView::numberOfRowsInSection(int section) const {
    if (section < 0 || section >= numberOfSections()) return 0;
    return rows_[static_cast<size_t>(section)];
}

Rect TableView::rectForRowAtIndexPath(IndexPath ip) const {
    // An out-of-range path gives an empty rect.
    if (ip.row < 0 || ip.row >= numberOfRowsInSection(ip.section)) return {};
    return sections_[static_cast<size_t>(ip.section)].rows[static_cast<size_t>(ip.row)];
}

Rect TableView::rectForHeaderInSection(int section) const {
    if (section < 0 || section >= numberOfSections()) return {};
    return sections_[static_cast<size_t>(section)].header;
}

std::shared_ptr<View> TableView::headerViewForSection(int section) const {
    if (section < 0 || section >= numberOfSections()) return nullptr;
    return sections_[static_cast<size_t>(section)].headerView;
}

// The point is in content coordinates; rows are scanned in order and the first containing it wins.
std::optional<IndexPath> TableView::indexPathForRowAtPoint(Point p) const {
    for (int s = 0; s < numberOfSections(); ++s) {
        const auto& rows = sections_[static_cast<size_t>(s)].rows;
        for (size_t r = 0; r < rows.size(); ++r) {
            if (rows[r].contains(p)) return IndexPath{s, static_cast<int>(r)};
        }
    }
    return std::nullopt;
}

// Only cells currently in view have a path.
std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell& cell) const {
    for (auto& [ip, c] : visible_) {
        if (c.get() == &cell) return ip;
    }
    return std::nullopt;
}

std::shared_ptr<TableViewCell> TableView::cellForRowAtIndexPath(IndexPath ip) const {
    auto it = visible_.find(ip);
    return it == visible_.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells() const {
    std::vector<std::shared_ptr<TableViewCell>> out;
    for (auto& [ip, c] : visible_)
        out.push_back(c);
    return out;
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() const {
    std::vector<IndexPath> out;
    for (auto& [ip, c] : visible_)
        out.push_back(ip);
    return out;
}

void TableView::scrollToRowAtIndexPath(IndexPath ip, TableViewScrollPosition position, bool animated) {
    Rect r = rectForRowAtIndexPath(ip);
    // An out-of-range path, or a zero-height row, gives an empty rect, and nothing scrolls.
    if (r.isEmpty()) return;
    double h = bounds().height();
    double y = contentOffset().y;
    switch (position) {
    case TableViewScrollPosition::Top:
        y = r.minY();
        break;
    case TableViewScrollPosition::Middle:
        // Example: a row from 440 to 484 in bounds 568 high gives y = 462 - 284 = 178 before
        // clamping.
        y = r.midY() - h / 2;
        break;
    case TableViewScrollPosition::Bottom:
        y = r.maxY() - h;
        break;
    case TableViewScrollPosition::None:
        return scrollRectToVisible(r, animated);
    }
    Point lo = minimumOffset(), hi = maximumOffset();
    setContentOffset({contentOffset().x, std::clamp(y, lo.y, hi.y)}, animated);
}

void TableView::selectRowAtIndexPath(std::optional<IndexPath> ip, bool animated,
                                     TableViewScrollPosition position) {
    // The delegate hears nothing from here; only cellWasTapped reports selection changes.
    if (selected_) {
        if (auto c = cellForRowAtIndexPath(*selected_)) c->setSelected(false, animated);
    }
    selected_ = ip;
    if (!ip) return;
    if (auto c = cellForRowAtIndexPath(*ip)) c->setSelected(true, animated);
    if (position != TableViewScrollPosition::None) scrollToRowAtIndexPath(*ip, position, animated);
}

void TableView::deselectRowAtIndexPath(IndexPath ip, bool animated) {
    if (auto c = cellForRowAtIndexPath(ip)) c->setSelected(false, animated);
    if (selected_ == ip) selected_.reset();
}

void TableView::cellWasTapped(TableViewCell& cell) {
    // A touch that ends or interrupts a scroll selects nothing.
    if (!allowsSelection_ || isDragging() || isDecelerating()) return;
    auto ip = indexPathForCell(cell);
    if (!ip) return;
    auto keep = shared_from_this();
    // Tapping the selected row again skips the deselect and reports didSelect again.
    if (selected_ && *selected_ != *ip) {
        auto old = *selected_;
        deselectRowAtIndexPath(old, false);
        if (auto d = tableDelegate()) d->tableViewDidDeselectRowAtIndexPath(*this, old);
    }
    selectRowAtIndexPath(ip, false, TableViewScrollPosition::None);
    if (auto d = tableDelegate()) d->tableViewDidSelectRowAtIndexPath(*this, *ip);
}

bool TableView::commitDelete(IndexPath ip) {
    auto ds = dataSource();
    // The data source must allow editing the row and, when a delegate is set, its editing style
    // must be Delete; removing the row is left to the data source's commit.
    if (!ds || ip.row < 0 || ip.row >= numberOfRowsInSection(ip.section)) return false;
    if (!ds->tableViewCanEditRowAtIndexPath(*this, ip)) return false;
    if (auto d = tableDelegate()) {
        if (d->tableViewEditingStyleForRowAtIndexPath(*this, ip) != TableViewCellEditingStyle::Delete)
            return false;
    }
    ds->tableViewCommitEditingStyleForRowAtIndexPath(*this, TableViewCellEditingStyle::Delete, ip);
    return true;
}

bool TableView::setProperty(const std::string& key, const nlohmann::json& v) {
    if (key == "rowHeight" && v.is_number()) return setRowHeight(v.get<double>()), true;
    if (key == "allowsSelection" && v.is_boolean()) return setAllowsSelection(v.get<bool>()), true;
    if (key == "style" && v.is_string()) {
        auto s = v.get<std::string>();
        // An unknown style string returns false without reaching ScrollView; the style set here
        // feeds later header measures, while the background and 10-point heights stay as the
        // constructor set them.
        if (s != "plain" && s != "grouped") return false;
        style_ = s == "plain" ? TableViewStyle::Plain : TableViewStyle::Grouped;
        return true;
    }
    if (key == "separatorStyle" && v.is_string()) {
        auto s = v.get<std::string>();
        if (s == "none") return separatorStyle_ = TableViewCellSeparatorStyle::None, true;
        if (s == "singleLine") return separatorStyle_ = TableViewCellSeparatorStyle::SingleLine, true;
        return false;
    }
    if (key == "separatorColor") {
        auto c = parseColor(v);
        // A colour that fails to parse returns false and leaves the old one.
        return c ? (separatorColor_ = c, true) : false;
    }
    return ScrollView::setProperty(key, v);
}

} // namespace ui
