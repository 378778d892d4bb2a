/*
 * Declares the table row view. Its style is fixed at construction and decides which labels exist.
 * It has a reuse identifier that the table's reuse pool groups cells by, optional accessory and
 * background views, selected and highlighted flags, and a weak link to its table. The link lets a
 * tap reach the table without the cell owning it.
 */
#pragma once

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <memory>
#include <string>

namespace ui {

class TableView;

// Default gets no detail label; the other three styles each get one.
enum class TableViewCellStyle { Default, Value1, Value2, Subtitle };
// Any type but None reserves 33 points at the right when no accessory view is set.
enum class TableViewCellAccessoryType { None, DisclosureIndicator, DetailDisclosureButton, Checkmark };
// None keeps the text label from highlighting on selection. New cells start as Blue.
enum class TableViewCellSelectionStyle { None, Blue, Gray };

// One row of a table: a content view with a text label, an optional detail
// label and image, and an accessory at the right.
class TableViewCell : public View {
  public:
    // A cell built without an identifier has the empty string.
    explicit TableViewCell(TableViewCellStyle style = TableViewCellStyle::Default,
                           std::string reuseIdentifier = "");
    std::string className() const override { return "TableViewCell"; }

    TableViewCellStyle style() const { return style_; }
    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    // The table's reuse pool is keyed by this string.
    void setReuseIdentifier(const std::string& id) { reuseIdentifier_ = id; }

    std::shared_ptr<View> contentView() const { return content_; }
    std::shared_ptr<Label> textLabel() const { return textLabel_; }
    // Null for the default style, which has none.
    std::shared_ptr<Label> detailTextLabel() const { return detailLabel_; }
    std::shared_ptr<ImageView> imageView() const { return imageView_; }

    TableViewCellAccessoryType accessoryType() const { return accessory_; }
    void setAccessoryType(TableViewCellAccessoryType t) {
        accessory_ = t;
        // The content width depends on the accessory, so the cell is laid out again.
        setNeedsLayout();
    }
    std::shared_ptr<View> accessoryView() const { return accessoryView_; }
    void setAccessoryView(std::shared_ptr<View> v);
    TableViewCellSelectionStyle selectionStyle() const { return selectionStyle_; }
    // Takes effect at the next setSelected, when the text label's highlight is decided.
    void setSelectionStyle(TableViewCellSelectionStyle s) { selectionStyle_ = s; }
    std::shared_ptr<View> backgroundView() const { return backgroundView_; }
    void setBackgroundView(std::shared_ptr<View> v);
    std::shared_ptr<View> selectedBackgroundView() const { return selectedBackgroundView_; }
    void setSelectedBackgroundView(std::shared_ptr<View> v) { selectedBackgroundView_ = std::move(v); }

    bool isSelected() const { return selected_; }
    // Virtual so subclasses can restyle selection; the base implementation ignores the animated
    // flag.
    virtual void setSelected(bool on, bool animated = false);
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool on, bool animated = false);
    // Called before the table hands the cell out again.
    virtual void prepareForReuse();

    // The table this cell is in (set by the table).
    std::shared_ptr<TableView> tableView() const { return table_.lock(); }
    // A weak link, because the table holds its cells in shared_ptrs, and a strong link back would
    // form a cycle.
    void setTableView(std::weak_ptr<TableView> t) { table_ = std::move(t); }

    void layoutSubviews() override;
    void didAddSubview(const std::shared_ptr<View>& subview) override;
    void touchesBegan(const Touches& touches) override;
    void touchesEnded(const Touches& touches) override;
    void touchesCancelled(const Touches& touches) override;
    bool setProperty(const std::string& key, const nlohmann::json& value) override;

  private:
    void ensureParts();
    TableViewCellStyle style_;
    std::string reuseIdentifier_;
    // Created in the constructor, but a subview of the cell only after ensureParts.
    std::shared_ptr<View> content_;
    // detailLabel_ is null for the Default style.
    std::shared_ptr<Label> textLabel_, detailLabel_;
    std::shared_ptr<ImageView> imageView_;
    std::shared_ptr<View> accessoryView_, backgroundView_, selectedBackgroundView_;
    TableViewCellAccessoryType accessory_ = TableViewCellAccessoryType::None;
    TableViewCellSelectionStyle selectionStyle_ = TableViewCellSelectionStyle::Blue;
    // highlighted_ is set only while a touch is down; selected_ lasts until the table or
    // prepareForReuse clears it.
    bool selected_ = false, highlighted_ = false;
    std::weak_ptr<TableView> table_;
};

} // namespace ui
