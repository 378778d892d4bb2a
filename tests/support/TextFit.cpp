/*
 * Finds labels whose text is drawn cut short, for tests that check layout. cutTexts lays the tree
 * out once, then collect walks it depth-first. For each shown, non-empty label, collect first asks
 * cutInItsBox and, only if that finds nothing, cutByAncestor. Each finding becomes one line built
 * by describe.
 */
#include "tests/support/TextFit.h"

#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextMeasurer.h"
#include "platform/ui/View.h"

#include <sstream>

namespace testsupport {

namespace {

constexpr double kSlack = 0.5; // measures are whole points

std::string describe(const ui::Label& label, const std::string& why) {
    std::ostringstream out;
    ui::Rect f = label.frame();
    out << "\"" << label.text() << "\" in " << f.width() << "x" << f.height() << ": " << why;
    return out.str();
}

// Why the label's own box cuts its text, or "".
std::string cutInItsBox(const ui::Label& label) {
    ui::Rect box = label.bounds();
    ui::TextStyle style = label.textStyle(box.width());
    // A one-line label is checked only for width, since its height is one line by construction.
    if (style.numberOfLines == 1) {
        ui::Size natural = ui::measureText(label.text(), style);
        if (natural.width > box.width() + kSlack)
            return "needs " + std::to_string(natural.width) + " points of width";
        return "";
    }
    // For several lines, the text is measured once with no line limit (0) and once with the
    // label's own limit. With a limit of 2 and a text needing three 20-point lines, whole is 60
    // and shown is 40, so the limit cuts it. The limit is restored between the two measures.
    int allowed = style.numberOfLines;
    style.numberOfLines = 0;
    ui::Size whole = ui::measureText(label.text(), style, box.width());
    style.numberOfLines = allowed;
    ui::Size shown = ui::measureText(label.text(), style, box.width());
    if (whole.height > shown.height + kSlack) return "needs more lines than it allows";
    // Even with enough lines allowed, the box itself may be shorter than the text.
    if (whole.height > box.height() + kSlack)
        return "needs " + std::to_string(whole.height) + " points of height";
    return "";
}

// Why a clipping ancestor cuts the label, or "".
std::string cutByAncestor(const std::shared_ptr<ui::Label>& label) {
    for (auto up = label->superview(); up; up = up->superview()) {
        // A scroll view shows a part of its content on purpose.
        if (!up->clipsToBounds() || std::dynamic_pointer_cast<ui::ScrollView>(up)) continue;
        ui::Rect in = label->convertRectTo(label->bounds(), up);
        ui::Rect b = up->bounds();
        // Only horizontal overflow is checked against clipping ancestors.
        if (in.x() < b.x() - kSlack || in.maxX() > b.maxX() + kSlack)
            return "reaches out of a clipping " + up->className();
    }
    return "";
}

void collect(const std::shared_ptr<ui::View>& view, std::vector<std::string>& out) {
    // Hidden or almost transparent views are skipped together with their whole subtree.
    if (!view || view->isHidden() || view->alpha() <= 0.01) return;
    if (auto label = std::dynamic_pointer_cast<ui::Label>(view); label && !label->text().empty()) {
        std::string why = cutInItsBox(*label);
        // One description per label, even if both checks would fail.
        if (why.empty()) why = cutByAncestor(label);
        if (!why.empty()) out.push_back(describe(*label, why));
    }
    for (const auto& sub : view->subviews())
        collect(sub, out);
}

} // namespace

std::vector<std::string> cutTexts(const std::shared_ptr<ui::View>& root) {
    std::vector<std::string> out;
    if (root) root->layoutIfNeeded(); // as the renderer does before drawing
    collect(root, out);
    return out;
}

} // namespace testsupport
