/*
 * Builds content-list rows from their layout and runs each row's share menu. make registers the
 * cell class once and wires its outlets. initsAndDataAndIsSave keeps a copy of the row's list and
 * gives the cell a radial menu tagged with the row. A menu choice maps the item index to a send
 * target, then uploads either a saved recording or a voice's sound file through SloveData while a
 * sending indicator shows. The list copy, the menu and the save flag are the state these steps
 * share.
 */
#include "app/FunnyContentCell.h"

#include "app/FunnySoundViewController.h"
#include "app/RecentVoices.h"
#include "app/SavedRecordingList.h"
#include "app/SloveData.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NibLoader.h"
#include "platform/ui/components/ActivityHud.h"

#include <mutex>

using nlohmann::json;

std::shared_ptr<FunnyContentCell> FunnyContentCell::make() {
    // The class must be registered before the first load so the loader can build the layout's root
    // as a FunnyContentCell; call_once keeps that to one registration, even across threads.
    static std::once_flag registered;
    std::call_once(registered, [] {
        ui::NibLoader::registerClass("FunnyContentCell", [] { return std::make_shared<FunnyContentCell>(); });
    });
    std::shared_ptr<ui::Button> share, play, remove, more;
    std::shared_ptr<ui::ImageView> icon;
    std::shared_ptr<ui::Label> title;
    // The loader fills these locals through the named outlets, and they are copied into the cell
    // only once the root proves to be a FunnyContentCell.
    ui::NibConnections connections;
    connections.outlet("shareBtn", &share);
    connections.outlet("playBtn", &play);
    connections.outlet("deleteBtn", &remove);
    connections.outlet("moreTouchBtn", &more);
    connections.outlet("iconImageView", &icon);
    connections.outlet("titleLabel", &title);
    auto result = ui::NibLoader::load(kLayout, connections);
    auto cell = std::dynamic_pointer_cast<FunnyContentCell>(result.root);
    if (!cell) {
        core::Log::error(std::string("layout ") + kLayout + ": " +
                         (result.error.empty() ? "the root is not a FunnyContentCell" : result.error));
        return nullptr;
    }
    cell->shareBtn = share;
    cell->playBtn = play;
    cell->deleteBtn = remove;
    cell->moreTouchBtn = more;
    cell->iconImageView = icon;
    cell->titleLabel = title;
    return cell;
}

void FunnyContentCell::initsAndDataAndIsSave(int row, const json& list, bool isSave) {
    // A list that is not an array is kept as empty, so every row index then fails the bounds
    // checks in radialDidSelectIndex.
    json entries = list.is_array() ? list : json::array();
    // The list is redrawn as a voice starts or ends: a menu the user has
    // opened stays open while its row shows the same voice.
    if (alradiaMenu_ && alradiaMenu_->isOpen() && alradiaMenu_->tag() == row && isSave == isSaveFile_ &&
        row >= 0 && static_cast<size_t>(row) < entries.size() &&
        static_cast<size_t>(row) < tempArray_.size() &&
        entries[static_cast<size_t>(row)] == tempArray_[static_cast<size_t>(row)]) {
        tempArray_ = std::move(entries);
        return;
    }
    // The old menu is hidden before it is replaced, so no stale menu tagged with an earlier row
    // stays on screen.
    if (alradiaMenu_) alradiaMenu_->hideRadialMenu(false);
    // shared_from_this needs the cell to be owned by a shared_ptr, which make provides.
    auto self = std::static_pointer_cast<FunnyContentCell>(shared_from_this());
    alradiaMenu_ =
        std::make_shared<ui::RadialButtonMenu>(std::static_pointer_cast<ui::RadialButtonMenuDelegate>(self));
    alradiaMenu_->setTag(row);
    tempArray_ = std::move(entries);
    isSaveFile_ = isSave;
    showALAction(*shareBtn);
}

void FunnyContentCell::showALAction(ui::Button& button) {
    // The target holds the cell weakly, so the button does not keep the cell alive, and a tap
    // after the cell is gone does nothing.
    std::weak_ptr<FunnyContentCell> weak = std::static_pointer_cast<FunnyContentCell>(shared_from_this());
    button.addTarget(
        weak, "show",
        [weak] {
            if (auto cell = weak.lock()) cell->show();
        },
        ui::ControlEvent::TouchUpInside);
}

void FunnyContentCell::show() {
    // Does nothing before the first set-up, while no menu exists.
    if (alradiaMenu_ && shareBtn) alradiaMenu_->showRadialMenu(shareBtn, shareBtn->frame(), contentView());
}

void FunnyContentCell::getTenName(const json& voice) {
    RecentVoices::putFirst(voice);
}

std::string FunnyContentCell::getName(const std::string& text) {
    return FunnySoundViewController::getName(text);
}

int FunnyContentCell::radialItemCount(ui::RadialButtonMenu&) {
    return 3;
}

double FunnyContentCell::radialArcSize(ui::RadialButtonMenu&) {
    return 120;
}

double FunnyContentCell::radialArcRadius(ui::RadialButtonMenu&) {
    return 40;
}

std::shared_ptr<ui::Image> FunnyContentCell::radialImageForIndex(ui::RadialButtonMenu&, int index) {
    static const char* const images[] = {"QQ01", "WX_friend_btn1", "WX_timeline_btn1"};
    // Items are numbered from 1, as in targetFor; any other index gets no image.
    return index >= 1 && index <= 3 ? ui::Image::imageNamed(images[index - 1]) : nullptr;
}

std::string FunnyContentCell::targetFor(int index) {
    switch (index) {
    case 1:
        return "QQ";
    case 2:
        return "微信好友";
    case 3:
        return "微信朋友圈";
    default:
        return "";
    }
}

void FunnyContentCell::radialDidSelectIndex(ui::RadialButtonMenu& menu, int index) {
    const std::string target = targetFor(index);
    const int row = menu.tag();
    // The menu's row may lie past a list that changed since it was made.
    if (target.empty() || row < 0 || static_cast<size_t>(row) >= tempArray_.size()) return;
    // A saved row holds a file name and a pack or recent row holds a voice dictionary, so the flag
    // picks how the entry is sent.
    if (isSaveFile_)
        sendSaved(tempArray_[static_cast<size_t>(row)], target);
    else
        sendVoice(tempArray_[static_cast<size_t>(row)], target);
}

void FunnyContentCell::showSending() {
    ui::ActivityHud::showActivity(contentView(), "正在发送...");
}

void FunnyContentCell::sendSaved(const json& name, const std::string& target) {
    // A name that is not a string, or that SavedRecordingList cannot turn into a path, sends
    // nothing and shows no indicator.
    if (!name.is_string()) return;
    auto path = SavedRecordingList::pathOf(name.get<std::string>());
    if (!path) return;
    showSending();
    SloveData::uploadFileAndNameAndNeedMp3AndImageName(
        *path, target, false, SavedRecordingList::imageName(name.get<std::string>()));
}

// A pack or recent voice names a sound file on this device, which no friend
// can play: it is uploaded like a saved recording and the returned link sent.
// It heads the recent list only once its message has gone out.
void FunnyContentCell::sendVoice(const json& voice, const std::string& target) {
    const std::string* mp3 = core::Json::textAt(voice, "mp3");
    if (!mp3 || mp3->empty()) return;
    // A voice without an image is uploaded with an empty image name.
    const std::string* image = core::Json::textAt(voice, "image");
    showSending();
    // The voice is captured by value, so the recent list gets this entry even if the cell's list
    // changes before the completion runs.
    SloveData::uploadFileAndNameAndNeedMp3AndImageName(*mp3, target, false, image ? getName(*image) : "",
                                                       [voice] { getTenName(voice); });
}
