#pragma once

#include "platform/ui/View.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ui {
class Button;
}

namespace services {

// The share service's sheet: a dimmed cover over the window with a panel at
// the bottom holding one button per platform and a cancel button. It only
// reports the user's choice; the service does the rest. Main thread.
class ShareSheetView : public ui::View {
  public:
    // The chosen platform's identifier, or "" for cancel.
    using ChoiceHandler = std::function<void(const std::string& platform)>;

    static std::shared_ptr<ShareSheetView>
    make(const ui::Rect& frame, const std::vector<std::string>& platforms, ChoiceHandler handler);
    std::string className() const override { return "ShareSheetView"; }

    // The name shown for a platform identifier (the identifier itself when unknown).
    static std::string titleOf(const std::string& platform);

    const std::vector<std::string>& platforms() const { return platforms_; }
    std::shared_ptr<ui::Button> buttonFor(const std::string& platform) const;
    std::shared_ptr<ui::Button> cancelButton() const { return cancel_; }
    // The look asked for by the app (the service's default theme or the plain one).
    void setDefaultTheme(bool on);
    bool usesDefaultTheme() const { return defaultTheme_; }

  private:
    void build();
    void choose(const std::string& platform);

    std::vector<std::string> platforms_;
    ChoiceHandler handler_;
    std::shared_ptr<ui::View> panel_;
    std::vector<std::shared_ptr<ui::Button>> buttons_;
    std::shared_ptr<ui::Button> cancel_;
    bool defaultTheme_ = false;
};

} // namespace services
