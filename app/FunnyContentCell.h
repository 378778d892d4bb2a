#pragma once

#include "platform/ui/TableViewCell.h"
#include "platform/ui/components/RadialButtonMenu.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

namespace ui {
class Button;
class ImageView;
class Label;
} // namespace ui

// A row of the library's content list: icon, title, play, share and delete
// buttons. The share button opens a radial menu of QQ, WeChat chat and
// WeChat Moments; a choice uploads the row's voice to the file server and
// sends the returned link. Loaded from the layout "FunnyContentCell".
class FunnyContentCell : public ui::TableViewCell, public ui::RadialButtonMenuDelegate {
  public:
    static constexpr const char* kLayout = "FunnyContentCell";

    // A cell from its layout; null (with the error logged) when the layout
    // cannot be loaded.
    static std::shared_ptr<FunnyContentCell> make();
    std::string className() const override { return "FunnyContentCell"; }

    // Sets the cell up for row `row` of `list` (voice dictionaries, or the
    // saved recordings' file names when `isSave`): a new radial menu tagged
    // with the row, and the share button opening it.
    void initsAndDataAndIsSave(int row, const nlohmann::json& list, bool isSave);
    // Opens the radial menu from the share button.
    void show();
    // Makes `button` open the radial menu too.
    void showALAction(ui::Button& button);
    // Puts `voice` at the head of the recent list.
    static void getTenName(const nlohmann::json& voice);
    static std::string getName(const std::string& text);

    // The send target of radial item 1 ("QQ"), 2 ("微信好友") and 3 ("微信朋友圈"); "" otherwise.
    static std::string targetFor(int index);

    // ui::RadialButtonMenuDelegate
    int radialItemCount(ui::RadialButtonMenu& menu) override;
    double radialArcSize(ui::RadialButtonMenu& menu) override;
    double radialArcRadius(ui::RadialButtonMenu& menu) override;
    std::shared_ptr<ui::Image> radialImageForIndex(ui::RadialButtonMenu& menu, int index) override;
    void radialDidSelectIndex(ui::RadialButtonMenu& menu, int index) override;

    std::shared_ptr<ui::Button> shareBtn, playBtn, deleteBtn, moreTouchBtn;
    std::shared_ptr<ui::ImageView> iconImageView;
    std::shared_ptr<ui::Label> titleLabel;

    std::shared_ptr<ui::RadialButtonMenu> alradiaMenu() const { return alradiaMenu_; }
    const nlohmann::json& tempArray() const { return tempArray_; }
    bool isSaveFile() const { return isSaveFile_; }

  private:
    void sendSaved(const nlohmann::json& name, const std::string& target);
    void sendVoice(const nlohmann::json& voice, const std::string& target);
    void showSending();

    std::shared_ptr<ui::RadialButtonMenu> alradiaMenu_;
    nlohmann::json tempArray_ = nlohmann::json::array();
    bool isSaveFile_ = false;
};
