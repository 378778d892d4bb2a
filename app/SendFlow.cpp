/*
 * Drives sending from the recorder screen. popMenuAction shows a menu of three targets, and the
 * chosen target's client is checked. upLoadFile then either waits for the scene mix and uploads
 * the mix file, or for other presets starts the screen's own transform worker. Everything it needs
 * of the screen comes through the Screen callbacks, and any of them may be absent.
 */
#include "app/SendFlow.h"

#include "app/SceneMixFlow.h"
#include "app/SloveData.h"
#include "app/UIMenuBar.h"
#include "app/UIMenuBarItem.h"
#include "platform/ui/Image.h"
#include "platform/ui/components/ActivityHud.h"

std::shared_ptr<SendFlow> SendFlow::create(Screen screen) {
    // The constructor is private, so make_shared cannot reach it.
    return std::shared_ptr<SendFlow>(new SendFlow(std::move(screen)));
}

std::string SendFlow::imageNameFor(int k) {
    return "index_expression_" + std::to_string(k);
}

void SendFlow::popMenuAction() {
    if (screen_.enableSendButton) screen_.enableSendButton();
    std::weak_ptr<SendFlow> weak = weak_from_this();
    // Turns a member function into a menu action that holds the flow weakly and does nothing once
    // the flow is gone.
    auto act = [weak](void (SendFlow::*method)()) {
        return [weak, method] {
            if (auto self = weak.lock()) (self.get()->*method)();
        };
    };
    auto self = shared_from_this();
    std::vector<std::shared_ptr<UIMenuBarItem>> items{
        UIMenuBarItem::initWithTitleTargetImageAction(
            "微信好友", self, ui::Image::imageNamed("weixin（80）2.png"), act(&SendFlow::sendWXSession)),
        UIMenuBarItem::initWithTitleTargetImageAction(
            "微信朋友圈", self, ui::Image::imageNamed("weixin（80）2.png"), act(&SendFlow::sendWXTimeLine)),
        UIMenuBarItem::initWithTitleTargetImageAction("腾讯QQ", self, ui::Image::imageNamed("qq（80）.png"),
                                                      act(&SendFlow::sendQQ)),
        // An empty cell: shows nothing, does nothing.
        UIMenuBarItem::initWithTitleTargetImageAction(std::nullopt, self, nullptr, nullptr),
    };
    auto view = screen_.view ? screen_.view() : nullptr;
    // Without a view, the menu is built zero wide.
    double width = view ? view->frame().width() : 0;
    auto bar = UIMenuBar::initWithFrameItems({0, 0, width, kMenuHeight}, items);
    menuBar_ = bar;
    bar->setItems(items);
    bar->show();
}

void SendFlow::sendWXSession() {
    chooseTarget(true, "微信好友");
}

void SendFlow::sendWXTimeLine() {
    chooseTarget(true, "微信朋友圈");
}

void SendFlow::sendQQ() {
    chooseTarget(false, "QQ");
}

void SendFlow::chooseTarget(bool wechat, const std::string& target) {
    // A missing or outdated client: its alert is up and the menu stays open.
    if (!(wechat ? SloveData::checkWX() : SloveData::checkQQ())) return;
    if (auto bar = menuBar()) bar->dismiss();
    // Stored only after the client check passes, so a failed check leaves the previous nameOfPost
    // in place.
    nameOfPost_ = target;
    upLoadFile();
}

void SendFlow::upLoadFile() {
    // Without the callback the preset counts as 1, which takes the transform path below.
    int k = screen_.kingOfVoice ? screen_.kingOfVoice() : 1;
    auto host = screen_.hudHost ? screen_.hudHost() : nullptr;
    if (k >= 8 && k <= 13) {
        ui::ActivityHud::showActivity(host, "正在发送...");
        std::string path = screen_.mixPath ? screen_.mixPath() : SceneMixFlow::mixPath();
        std::weak_ptr<ui::View> weakHost = host;
        // The path, target and picture name are copied now. The upload no longer needs the flow
        // and is unaffected if another target is chosen before the mix ends.
        auto upload = [path, name = nameOfPost_, image = imageNameFor(k), weakHost](bool mixReady) {
            if (!mixReady) {
                // The mix failed (a full disk, an unreadable recording): there is nothing to send.
                ui::ActivityHud::removeActivity(weakHost.lock());
                SloveData::sendFailed("The scene mix could not be made.");
                return;
            }
            SloveData::uploadFileAndNameAndNeedMp3AndImageName(path, name, true, image);
        };
        if (screen_.whenMixIdle)
            screen_.whenMixIdle(upload);
        else
            SceneMixFlow::shared().whenIdle(upload);
        return;
    }
    // Marks the worker's run as a send, not a save; it then uploads for nameOfPost.
    if (screen_.setIsSaveOrSend) screen_.setIsSaveOrSend(false);
    ui::ActivityHud::showActivity(host, "正在转换...");
    if (screen_.startBeforeUPLoadChangeRecord) screen_.startBeforeUPLoadChangeRecord();
}
