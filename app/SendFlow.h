#pragma once

#include <functional>
#include <memory>
#include <string>

namespace ui {
class View;
}

class UIMenuBar;

// The recorder screen's send operations: the send menu, the client check of
// the chosen target, and the encode-and-upload of the current voice. The
// screen owns one and gives it what it needs of the screen as callbacks that
// hold the screen weakly; the menu items keep the flow alive while shown.
// Main thread only.
class SendFlow : public std::enable_shared_from_this<SendFlow> {
  public:
    struct Screen {
        std::function<int()> kingOfVoice;
        // The screen's view (the menu takes its width).
        std::function<std::shared_ptr<ui::View>()> view;
        // Where the activity indicator goes (the navigation controller's view).
        std::function<std::shared_ptr<ui::View>()> hudHost;
        // The send button takes touches again.
        std::function<void()> enableSendButton;
        // Transform presets: set the screen's isSaveOrSend and start its
        // save/send transform worker, which uploads for `nameOfPost`.
        std::function<void(bool isSaveOrSend)> setIsSaveOrSend;
        std::function<void()> startBeforeUPLoadChangeRecord;
        // Scene presets: calls back once no mix runs, with whether the mix
        // file holds the newest mix. Default: the scene mixer's own wait.
        std::function<void(std::function<void(bool mixReady)>)> whenMixIdle;
        // The scene mix file. Default: the scene mixer's "Mix.caf".
        std::function<std::string()> mixPath;
    };

    static constexpr double kMenuHeight = 240;

    static std::shared_ptr<SendFlow> create(Screen screen);

    // Builds and shows the send menu.
    void popMenuAction();
    // The menu's actions: check the client, close the menu, upload for the target.
    void sendWXSession();
    void sendWXTimeLine();
    void sendQQ();
    // Encodes and uploads the current voice for `nameOfPost`.
    void upLoadFile();

    const std::string& nameOfPost() const { return nameOfPost_; }
    // The menu while it is shown (not owned).
    std::shared_ptr<UIMenuBar> menuBar() const { return menuBar_.lock(); }
    // "index_expression_<k>": the picture sent with preset k.
    static std::string imageNameFor(int k);

  private:
    explicit SendFlow(Screen screen) : screen_(std::move(screen)) {}
    void chooseTarget(bool wechat, const std::string& target);

    Screen screen_;
    std::string nameOfPost_;
    std::weak_ptr<UIMenuBar> menuBar_;
};
