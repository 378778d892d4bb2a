#include "tests/support/ControlReach.h"

#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextView.h"
#include "platform/ui/TouchDriver.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <utility>

namespace testsupport {

namespace {

bool shown(const ui::View& v) {
    return !v.isHidden() && v.alpha() >= 0.01 && v.isUserInteractionEnabled();
}

// Something a user can aim at. A button that draws nothing (a touch area, an
// unused placeholder) has no place of its own to find; a scroll view is
// dragged anywhere.
bool aimable(const ui::View& v) {
    if (auto b = dynamic_cast<const ui::Button*>(&v))
        return !b->currentTitle().empty() || b->currentImage() || b->currentBackgroundImage();
    if (dynamic_cast<const ui::Control*>(&v)) return true;
    if (auto t = dynamic_cast<const ui::TextView*>(&v)) return t->isEditable();
    if (dynamic_cast<const ui::TableViewCell*>(&v)) return true;
    return !v.gestureRecognizers().empty() && !dynamic_cast<const ui::ScrollView*>(&v);
}

std::string rectText(const ui::Rect& r) {
    char text[96];
    std::snprintf(text, sizeof text, "(%g, %g, %g, %g)", r.x(), r.y(), r.width(), r.height());
    return text;
}

// The first text shown in `v` or below it.
std::string firstText(const ui::View& v) {
    if (auto l = dynamic_cast<const ui::Label*>(&v); l && !l->text().empty()) return l->text();
    for (const auto& s : v.subviews())
        if (auto text = firstText(*s); !text.empty()) return text;
    return "";
}

std::string describe(const ui::View& v) {
    std::string name = v.className();
    if (!v.outletName().empty()) return name + " " + v.outletName();
    if (auto b = dynamic_cast<const ui::Button*>(&v)) {
        if (!b->currentTitle().empty()) return name + " \"" + b->currentTitle() + "\"";
        auto image = b->currentImage() ? b->currentImage() : b->currentBackgroundImage();
        if (image) return name + " image:" + image->name();
    }
    if (auto text = firstText(v); !text.empty()) return name + " \"" + text + "\"";
    return name;
}

// A view the user drags about (a floating button) may hang over the screen's
// edge; its centre must still be on the screen.
bool draggable(const ui::View& v) {
    const auto& gestures = v.gestureRecognizers();
    return !dynamic_cast<const ui::ScrollView*>(&v) &&
           std::any_of(gestures.begin(), gestures.end(), [](const auto& g) {
               return dynamic_cast<const ui::PanGestureRecognizer*>(g.get()) != nullptr;
           });
}

std::shared_ptr<ui::ScrollView> scrollViewAround(const ui::View& v) {
    for (auto p = v.superview(); p; p = p->superview())
        if (auto s = std::dynamic_pointer_cast<ui::ScrollView>(p)) return s;
    return nullptr;
}

class Walk {
  public:
    explicit Walk(ControlReach& out) : out_(out) {
        auto window = ui::Application::shared().keyWindow();
        if (window) screen_ = window->bounds();
    }

    void visit(const std::shared_ptr<ui::View>& v) {
        if (!shown(*v)) return;
        if (auto table = std::dynamic_pointer_cast<ui::TableView>(v)) return visitRows(table);
        if (aimable(*v)) check(v);
        for (const auto& s : std::vector(v->subviews()))
            visit(s);
    }

  private:
    // Rows are drawn only while in sight: each is scrolled to before it is looked at.
    void visitRows(const std::shared_ptr<ui::TableView>& table) {
        for (int section = 0; section < table->numberOfSections(); ++section) {
            for (int row = 0; row < table->numberOfRowsInSection(section); ++row) {
                ui::IndexPath ip{section, row};
                if (!table->cellForRowAtIndexPath(ip)) {
                    table->scrollToRowAtIndexPath(ip, ui::TableViewScrollPosition::Top, false);
                    table->layoutIfNeeded();
                }
                auto cell = table->cellForRowAtIndexPath(ip);
                if (!cell) {
                    out_.problems.push_back(describe(*table) + " row " + std::to_string(row) +
                                            " of section " + std::to_string(section) + " is never drawn");
                    continue;
                }
                visit(cell);
            }
        }
    }

    void check(const std::shared_ptr<ui::View>& v) {
        ++out_.checked;
        std::string why = obstacle(v);
        if (why.empty()) return;
        if (auto scroll = scrollViewAround(*v)) {
            bringIntoView(*scroll, *v);
            why = obstacle(v);
        }
        if (!why.empty()) out_.problems.push_back(describe(*v) + ": " + why);
    }

    // "" when the control lies on the screen and a touch at its centre reaches it.
    std::string obstacle(const std::shared_ptr<ui::View>& v) const {
        ui::Rect r = v->convertRectTo(v->bounds(), nullptr);
        const double slack = 0.5;
        ui::Rect mustFit = draggable(*v) ? ui::Rect(r.center(), {0, 0}) : r;
        if (mustFit.minX() < screen_.minX() - slack || mustFit.minY() < screen_.minY() - slack ||
            mustFit.maxX() > screen_.maxX() + slack || mustFit.maxY() > screen_.maxY() + slack) {
            return "at " + rectText(r) + ", not within the screen " + rectText(screen_);
        }
        auto hit = driver_.viewAt(r.center());
        if (!hit) return "a touch at its centre reaches nothing";
        if (!hit->isDescendantOf(v.get())) return "covered by " + describe(*hit) + " at its centre";
        return "";
    }

    // As far toward the scroll view's top-left edge as it scrolls.
    static void bringIntoView(ui::ScrollView& scroll, const ui::View& v) {
        ui::Rect r = v.convertRectTo(v.bounds(), scroll.shared_from_this());
        ui::Point lo = scroll.minimumOffset(), hi = scroll.maximumOffset();
        scroll.setContentOffset({std::clamp(r.minX(), lo.x, hi.x), std::clamp(r.minY(), lo.y, hi.y)});
        scroll.layoutIfNeeded();
    }

    ControlReach& out_;
    ui::Rect screen_;
    ui::TouchDriver driver_;
};

} // namespace

ControlReach ControlReach::of(const std::shared_ptr<ui::View>& root) {
    ControlReach reach;
    if (!root) return reach;
    // The lists and strips go back to where they were, so that looking
    // changes nothing the user sees next.
    std::vector<std::pair<std::shared_ptr<ui::ScrollView>, ui::Point>> offsets;
    std::function<void(const std::shared_ptr<ui::View>&)> note = [&](const std::shared_ptr<ui::View>& v) {
        if (auto s = std::dynamic_pointer_cast<ui::ScrollView>(v))
            offsets.emplace_back(s, s->contentOffset());
        for (const auto& sub : v->subviews())
            note(sub);
    };
    note(root);
    Walk(reach).visit(root);
    for (const auto& [scroll, offset] : offsets) {
        scroll->setContentOffset(offset);
        scroll->layoutIfNeeded();
    }
    return reach;
}

} // namespace testsupport
