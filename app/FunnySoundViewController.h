#pragma once

#include "TolvekSDK/TolvekSDK.h"
#include "platform/core/NotificationCenter.h"
#include "platform/media/AudioPlayer.h"
#include "platform/services/AdMediationService.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

#include <nlohmann/json.hpp>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace ui {
class Button;
class Control;
} // namespace ui

// The voice library: a left list of the recent voices, the usable voice packs
// and the saved recordings, and a content list of the selected row's voices,
// each of which plays and is sent from a radial menu. Four packs are usable
// at first; each rewarded video that ends with its reward unlocks one more.
// Main thread only; completions that may outlive the screen hold it weakly.
class FunnySoundViewController : public ui::ViewController,
                                 public ui::TableViewDataSource,
                                 public ui::TableViewDelegate,
                                 public ui::AlertViewDelegate,
                                 public media::AudioPlayerDelegate,
                                 public services::AdBannerDelegate {
  public:
    static constexpr const char* kUseFile = "useFile";
    static constexpr const char* kLocalFile = "localFile";
    static constexpr const char* kMyFile = "myFile";
    static constexpr size_t kPlayStates = 100;
    static constexpr float kIdle = 1.0f;
    static constexpr float kPlaying = 0.9f;

    // A new screen, loaded from its layout when its view is first asked for.
    static std::shared_ptr<FunnySoundViewController> make();
    FunnySoundViewController();
    ~FunnySoundViewController() override;

    // Layout actions.
    void goBackAction();
    void turnToChangeView();
    void hideAdView();

    // Screen operations.
    void selectList(ui::Control& sender);
    void updateContent(int n);
    void updateUseArray();
    void playVoice(ui::Control& sender);
    void playMusic(const std::string& name);
    void deleteSaveFile(ui::Control& sender);
    // The text without the localized "AllFilePath" prefix's length of
    // characters when that text occurs in it; unchanged when it is empty.
    static std::string getName(const std::string& text);
    static void changesBtnBGAndNromalAndHight(ui::Button& button, const std::string& normal,
                                              const std::string& highlighted);
    void changeWithEveryiOS();
    void addADViewCloseButton();

    // What a rewarded video's end does (state 1 with success unlocks a pack).
    // Hands over to the main queue; a screen that has gone is not redrawn.
    static TolvekSDKVideoCompletion unlockCompletion(std::weak_ptr<FunnySoundViewController> screen);
    // Lets the next appearance in the process place the video button again (tests).
    static void resetForTesting();

    // State.
    const std::string& kindOfFile() const { return kindOfFile_; }
    int numOfList() const { return numOfList_; }
    int numOfCont() const { return numOfCont_; }
    // Play state of content row `row`; rows past the table count as idle.
    float playState(int row) const;
    const nlohmann::json& allKindOfArray() const { return allKindOfArray_; }
    const std::vector<std::string>& saveFileArray() const { return saveFileArray_; }
    const nlohmann::json& useArr() const { return useArr_; }
    bool isFirstLauch() const { return isFirstLauch_; }
    bool isiOS7() const { return isiOS7_; }
    double heightOfTableview() const { return heightOfTableview_; }
    const std::shared_ptr<media::AudioPlayer>& audio() const { return audio_; }
    const std::shared_ptr<ui::View>& adView() const { return adView_; }
    // P: the usable packs, min(counter + 4, packs listed).
    int visiblePackCount() const;
    // The voices of the selected pack, read afresh.
    nlohmann::json selectedPackVoices() const;

    // Outlets.
    std::shared_ptr<ui::TableView> listTableView, contentTableView;
    std::shared_ptr<ui::Button> nullBtn, adviewCloseButton;

    // ui::ViewController
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidUnload() override;
    // ui::TableViewDataSource
    int tableViewNumberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                      ui::IndexPath path) override;
    // ui::TableViewDelegate
    double tableViewHeightForRowAtIndexPath(ui::TableView& table, ui::IndexPath path) override;
    void scrollViewWillBeginDragging(ui::ScrollView& list) override;
    // ui::AlertViewDelegate
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) override;
    // media::AudioPlayerDelegate
    void audioPlayerDidFinishPlayingSuccessfully(media::AudioPlayer& player, bool flag) override;
    // services::AdBannerDelegate
    void bannerDidReceiveAd(ui::View& banner) override;
    bool bannerShouldHandleClose(ui::View& banner) override;
    std::shared_ptr<ui::ViewController> presentingViewControllerForAd() override;

  private:
    std::shared_ptr<FunnySoundViewController> self();
    std::shared_ptr<ui::TableViewCell> listCell(ui::TableView& table, int row);
    std::shared_ptr<ui::TableViewCell> contentCell(ui::TableView& table, int row);
    std::string listTitle(int row) const;
    int contentCount() const;
    void setPlayState(int row, float state);
    void resetPlayStates();
    void stopPlayer();
    void showNullButton(const std::string& image, bool takesTouches);
    void placeLists(double y, double height);
    void centerNullButton(double dy);
    void keepListsClearOfOverlays();
    void keepClearOfOverlays(ui::ScrollView& list);
    void addBackgrounds();
    void createBanner();
    void deleteConfirmed(int row);
    void recentListChanged();
    static void videoEnded(const std::shared_ptr<FunnySoundViewController>& screen, int state, bool success);

    nlohmann::json allKindOfArray_ = nlohmann::json::array();
    std::shared_ptr<media::AudioPlayer> audio_;
    std::vector<std::string> saveFileArray_;
    nlohmann::json useArr_ = nlohmann::json::array();
    std::shared_ptr<ui::View> adView_;
    std::array<float, kPlayStates> alpha_{};
    std::string kindOfFile_ = kLocalFile;
    int numOfList_ = 1;
    int numOfCont_ = 0;
    bool isFirstLauch_ = true;
    bool isiOS7_ = true;
    double heightOfTableview_ = 0;
    core::NotificationCenter::Token useArrayObserver_ = 0;
    bool observing_ = false;
};
