/*
 * Builds a table row view and lays it out. The constructor makes the content view, text label,
 * image view and, for every style but Default, a detail label, but ensureParts attaches them to
 * the cell only later: on first layout or when any other subview is added. layoutSubviews places
 * the accessory at the right, the background over the whole cell, the content view in the width
 * left, the image at the left and the labels by style. Touches highlight the cell while pressed
 * and report the tap to the table through cellWasTapped.
 */
#include "platform/ui/TableViewCell.h"

#include "platform/ui/NibImages.h"
#include "platform/ui/TableView.h"

namespace ui {

TableViewCell::TableViewCell(TableViewCellStyle style, std::string reuseIdentifier)
    : style_(style), reuseIdentifier_(std::move(reuseIdentifier)), content_(std::make_shared<View>()),
      textLabel_(std::make_shared<Label>()), imageView_(std::make_shared<ImageView>()) {
    // 44 high, the same as the table's default row height.
    setBounds({0, 0, 320, 44});
    content_->setBackgroundColor(Color::clear());
    // Subtitle's title is one point larger (18) than in the other styles (17).
    textLabel_->setFont(Font::boldSystem(style == TableViewCellStyle::Subtitle ? 18 : 17));
    if (style != TableViewCellStyle::Default) {
        detailLabel_ = std::make_shared<Label>();
        detailLabel_->setFont(Font::system(style == TableViewCellStyle::Subtitle ? 14 : 17));
        // Value1's detail gets its own colour; Value2 and Subtitle details are gray.
        detailLabel_->setTextColor(style == TableViewCellStyle::Value1 ? Color::rgba(0.22, 0.33, 0.53)
                                                                       : Color::gray());
    }
}

void TableViewCell::ensureParts() {
    // Subviews need a shared cell; they are attached on first use.
    if (content_->superview()) return;
    // Index 1 keeps the content above a background view already at index 0; otherwise the content
    // goes first.
    View::insertSubviewAt(content_, backgroundView_ ? 1 : 0);
    content_->addSubview(imageView_);
    content_->addSubview(textLabel_);
    if (detailLabel_) content_->addSubview(detailLabel_);
}

void TableViewCell::didAddSubview(const std::shared_ptr<View>& subview) {
    // Any other subview added to the cell makes the parts attach first, so they sit below it.
    // content_ is skipped because ensureParts is what inserts it.
    if (subview != content_) ensureParts();
}

void TableViewCell::setAccessoryView(std::shared_ptr<View> v) {
    // The old view is detached here, but the new one is attached only in layoutSubviews, which
    // setNeedsLayout schedules.
    if (accessoryView_) accessoryView_->removeFromSuperview();
    accessoryView_ = std::move(v);
    setNeedsLayout();
}

void TableViewCell::setBackgroundView(std::shared_ptr<View> v) {
    if (backgroundView_) backgroundView_->removeFromSuperview();
    backgroundView_ = std::move(v);
    // The background goes in at index 0, behind everything. This happens only when
    // weak_from_this() locks, that is, when a shared_ptr already owns the cell.
    if (backgroundView_ && weak_from_this().lock()) insertSubviewAt(backgroundView_, 0);
    setNeedsLayout();
}

void TableViewCell::setSelected(bool on, bool) {
    selected_ = on;
    // The animated flag is ignored. A None selection style keeps the label from highlighting while
    // the cell is selected.
    textLabel_->setHighlighted(on && selectionStyle_ != TableViewCellSelectionStyle::None);
    setNeedsDisplay();
}

void TableViewCell::setHighlighted(bool on, bool) {
    highlighted_ = on;
    setNeedsDisplay();
}

void TableViewCell::prepareForReuse() {
    // Only the selected and highlighted states are reset. Text, image and accessory stay as the
    // last row left them.
    setSelected(false);
    setHighlighted(false);
}

void TableViewCell::layoutSubviews() {
    ensureParts();
    Rect b = bounds();
    // A custom view reserves its width plus 10, a built-in accessory type 33, and nothing else 0.
    // For example, a 20-wide view reserves 30, which leaves a 290-wide content view in a 320 cell.
    double accessoryWidth = accessoryView_ ? accessoryView_->bounds().width() + 10
                            : accessory_ != TableViewCellAccessoryType::None ? 33
                                                                             : 0;
    if (accessoryView_) {
        // The custom accessory is attached here, on the first layout after it is set.
        if (accessoryView_->superview().get() != this) View::addSubview(accessoryView_);
        Size s = accessoryView_->bounds().size;
        // The accessory gets a 10-point right margin and is centred vertically. For example, a
        // 20x20 view in a 320x44 cell lands at (290, 12).
        accessoryView_->setFrame({b.width() - s.width - 10, (b.height() - s.height) / 2, s.width, s.height});
    }
    if (backgroundView_) backgroundView_->setFrame(b);
    content_->setFrame({0, 0, b.width() - accessoryWidth, b.height()});
    Rect c = content_->bounds();
    double x = 15;
    Size img = imageSize(imageView_->image());
    imageView_->setHidden(!imageView_->image());
    if (imageView_->image()) {
        imageView_->setFrame({x, (c.height() - img.height) / 2, img.width, img.height});
        // The text starts 15 points after the image. For example, a 30-wide image puts the text at
        // x = 60, and in a 290-wide content view w = 290 - 60 - 15 = 215.
        x += img.width + 15;
    }
    // The clamp keeps a very narrow cell from giving the labels a negative width.
    double w = std::max(0.0, c.width() - x - 15);
    bool hasDetail = detailLabel_ && !detailLabel_->text().empty();
    switch (style_) {
    case TableViewCellStyle::Subtitle:
        if (hasDetail) {
            // The two lines sit on either side of the middle. At height 44 the title takes y 0 to
            // 22 and the detail takes y 22 to 40.
            textLabel_->setFrame({x, c.height() / 2 - 22, w, 22});
            detailLabel_->setFrame({x, c.height() / 2, w, 18});
            break;
        }
        // Subtitle with an empty detail lays out like Default: a single label the full height.
        [[fallthrough]];
    case TableViewCellStyle::Default:
        textLabel_->setFrame({x, 0, w, c.height()});
        break;
    case TableViewCellStyle::Value1:
    case TableViewCellStyle::Value2:
        // Without a detail the text takes the whole width.
        textLabel_->setFrame({x, 0, hasDetail ? w / 2 : w, c.height()});
        // The detail always gets the right half, even when the text spans the whole width. For
        // these styles detailLabel_ is never null, because the constructor creates it.
        detailLabel_->setFrame({x + w / 2, 0, w / 2, c.height()});
        detailLabel_->setTextAlignment(style_ == TableViewCellStyle::Value1 ? TextAlignment::Right
                                                                            : TextAlignment::Left);
        break;
    }
}

void TableViewCell::touchesBegan(const Touches&) {
    // The cell highlights only inside a table that allows selection.
    if (auto t = tableView(); t && t->allowsSelection()) setHighlighted(true);
}

void TableViewCell::touchesEnded(const Touches&) {
    setHighlighted(false);
    // The highlight always clears. Whether the row becomes selected is up to the table's
    // cellWasTapped.
    if (auto t = tableView()) t->cellWasTapped(*this);
}

void TableViewCell::touchesCancelled(const Touches&) {
    setHighlighted(false);
}

bool TableViewCell::setProperty(const std::string& key, const nlohmann::json& v) {
    if (key == "reuseIdentifier" && v.is_string()) return setReuseIdentifier(v.get<std::string>()), true;
    if (key == "selectionStyle" && v.is_string()) {
        auto s = v.get<std::string>();
        if (s == "none") return selectionStyle_ = TableViewCellSelectionStyle::None, true;
        if (s == "blue") return selectionStyle_ = TableViewCellSelectionStyle::Blue, true;
        if (s == "gray") return selectionStyle_ = TableViewCellSelectionStyle::Gray, true;
        // An unknown selectionStyle string fails here and is not passed on to View. A non-string
        // value falls through to View::setProperty.
        return false;
    }
    return View::setProperty(key, v);
}

} // namespace ui
