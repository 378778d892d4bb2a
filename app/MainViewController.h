#pragma once

#include "app/TransformSettings.h"
#include "platform/media/AudioPlayer.h"
#include "platform/services/AdMediationService.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/ViewController.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace core {
class Timer;
}
namespace ui {
class Button;
class Control;
class GestureRecognizer;
class ImageView;
class Label;
class ScrollView;
class Slider;
class View;
} // namespace ui

class CL_AudioRecorder;
class GifImageView;
class VoiceTransformer;

// The recorder screen: hold the record button to record (1 s to 60 s), pick
// one of the 14 voice presets in the strip or by swiping, hear the changed
// voice, save or send it. Transform presets (1-7, 14) run the pitch/tempo
// transform, scene presets (8-13) the background mix. Main thread only;
// workers and delayed calls hold the screen weakly.
class SendFlow;

class MainViewController : public ui::ViewController,
                           public media::AudioPlayerDelegate,
                           public services::AdBannerDelegate {
  public:
    static std::shared_ptr<MainViewController> create();
    MainViewController();
    ~MainViewController() override;

    // Entry points the screen does not own. The send menu (popMenuAction)
    // and the library screen are provided by their modules.
    using ScreenAction = std::function<void(MainViewController&)>;
    static void setPopMenuAction(ScreenAction action);
    static void setLibraryScreenFactory(std::function<std::shared_ptr<ui::ViewController>()> factory);

    // Operations other modules call.
    void listenRecord(const std::string& path);
    void changeGIFView(const std::string& name);
    void up(const std::string& name);
    void GoChangeRecord();
    void mixSound(bool afterRecording);
    void saveRecordName();
    // Starts the save/send worker with the current fields (isSaveOrSend picks which).
    void beforeUPLoadChangeRecord();
    void changeSaveRecordSpeedAndSaveRecordToneAndSaveRecordZheng(float speed, int tone, float zheng);
    // Banner close button: shown on each ad when the online switch
    // "CloseADSwitch" is on; hideAdView takes it away, the banner stays.
    void addADViewCloseButton();
    void hideAdView();

    // User actions (also reachable from the layout file).
    void changeRecordVoiceAction(int tag);
    void turnLeft();
    void turnRight();
    void chageNum(ui::Slider& slider);
    void listenAction();
    void saveRecordAction();
    void sendAction();
    void goBackAction();
    void funnySoundAction();

    // State.
    int kingOfVoice() const { return kingOfVoice_; }
    int leftOrRightNum() const { return leftOrRightNum_; }
    const std::string& recordURL() const { return recordURL_; }
    const std::string& uploadRecordURL() const { return uploadRecordURL_; }
    int timeOfRecord() const { return timeOfRecord_; }
    bool isOver() const { return isOver_; }
    // A recording was let go and the recorder has not yet reported it closed.
    bool isWaitingForRecorder() const { return waitingForRecorder_; }
    bool isSaveOrSend() const { return isSaveOrSend_; }
    void setIsSaveOrSend(bool on) { isSaveOrSend_ = on; }
    const std::string& nameOfPost() const { return nameOfPost_; }
    void setNameOfPost(const std::string& name) { nameOfPost_ = name; }
    TransformSettings settings() const { return {saveRecordSpeed_, saveRecordTone_, saveRecordZheng_}; }
    const std::vector<std::string>& gifArray() const { return gifArray_; }
    const std::vector<std::string>& normalGifArray() const { return normalGifArray_; }
    const std::shared_ptr<media::AudioPlayer>& myplayer() const { return myplayer_; }
    const std::shared_ptr<GifImageView>& pathView() const { return pathView_; }
    const std::shared_ptr<ui::Button>& touchButton() const { return TouchButton_; }
    const std::shared_ptr<ui::View>& adView() const { return adView_; }
    // Transforms and mixes this screen started (previews, saves and sends).
    int transformsStarted() const { return transformsStarted_; }
    int mixesStarted() const { return mixesStarted_; }

    // Outlets.
    std::shared_ptr<ui::Button> startRecordButton, recommondButton, sendButton, saveButton, otherSaveButton,
        mainButton2, adviewCloseButton;
    std::shared_ptr<ui::View> centerView, customVoiceView, recordKindofView;
    std::shared_ptr<ui::ImageView> audioImageView, bottomBG, mainButton1, mainBGImageView;
    std::shared_ptr<ui::Label> audioTimeLabel, noTouchLabel, recordSpeedTextLabel, recordToneTextLabel,
        recordFuTextLabel;
    std::shared_ptr<ui::Slider> speedProgress, toneProgress, fuProgress;
    std::shared_ptr<ui::ScrollView> recordScrollview;
    std::shared_ptr<ui::Button> normalButton, manButton, womanButton, luoliButton, coolButton, slowButton,
        quickButton, maluButton, markButton, resturantButton, rainButton, singButton, vedioButton,
        customerButton, allenButton;

    // ui::ViewController
    void viewDidLoad() override;
    void viewDidUnload() override;
    // media::AudioPlayerDelegate
    void audioPlayerDidFinishPlayingSuccessfully(media::AudioPlayer& player, bool flag) override;
    // services::AdBannerDelegate
    void bannerDidReceiveAd(ui::View& banner) override;
    bool bannerShouldHandleClose(ui::View& banner) override;
    void bannerWillPresentFullScreen(ui::View& banner) override;
    void bannerDidDismissFullScreen(ui::View& banner) override;
    std::shared_ptr<ui::ViewController> presentingViewControllerForAd() override;

  private:
    void initAllData();
    void initAllView();
    void initAllRecord();
    void sloveShouShi();
    void createBanner();
    void shiftForOldSystems();
    void beforeRecord();
    void beforeListen();
    void showBG(int k);
    void hideImageViewAndHide(bool panelHidden, bool animationHidden);
    void longPress(ui::GestureRecognizer& recognizer);
    void beforeSloveRecord();
    void afterSloveRecord();
    void changeNum();
    void startRecords();
    // Starts the recorder and the 1-s timer.
    void startRecording();
    void stopRecords();
    void recordingFinished(bool success);
    // The last recording was let go and the recorder has not yet closed it.
    bool recorderIsClosing() const;
    bool recorderIsRecording() const;
    void stopPlayer();
    // Save and send: false (with the "record first" toast) when there is no
    // recording, else stops playing and shows the preset's idle animation.
    bool readyToKeepVoice();
    void swipeTo(int target);
    void popMenuAction();
    std::shared_ptr<SendFlow> makeSendFlow();
    void startMix();

    std::shared_ptr<ui::Button> presetButton(int k) const;
    std::shared_ptr<ui::View> hudHost() const;
    void showActivity(const std::string& label);
    void removeActivity();
    // Runs `task` on the main queue after `seconds` while the screen lives.
    void later(double seconds, std::function<void(MainViewController&)> task);
    std::shared_ptr<MainViewController> self();

    ui::Rect restingFrame(bool moved) const;
    ui::Rect sideFrame(bool arriving) const;

    int kingOfVoice_ = 1;
    int leftOrRightNum_ = 1;
    float saveRecordSpeed_ = 0;
    int saveRecordTone_ = 0;
    float saveRecordZheng_ = 0;
    std::vector<std::string> numArray_, gifArray_, normalGifArray_, bgArray_;
    std::string recordURL_, uploadRecordURL_;
    int timeOfRecord_ = 0;
    std::shared_ptr<core::Timer> timer_;
    bool isOver_ = false;
    bool isSaveOrSend_ = true;
    std::string nameOfPost_;
    // What to start once the recorder reports the recording finished
    // (transform, mix or nothing); cleared by a new press.
    std::function<void(MainViewController&)> afterStop_;
    bool waitingForRecorder_ = false;
    // The current press came while the recorder was closing the recording
    // just made and records nothing (the user is told).
    bool ignoringPress_ = false;
    // The current press came while a dropped recording was being stopped;
    // it records once the recorder has closed that one.
    bool startPending_ = false;
    std::shared_ptr<CL_AudioRecorder> audioRecoder_;
    std::shared_ptr<media::AudioPlayer> myplayer_;
    std::shared_ptr<GifImageView> pathView_;
    ui::Rect bound_;
    std::shared_ptr<ui::Button> TouchButton_;
    std::shared_ptr<ui::View> adView_;
    std::shared_ptr<VoiceTransformer> transformer_;
    std::shared_ptr<SendFlow> sendFlow_;
    int transformsStarted_ = 0;
    int mixesStarted_ = 0;
};
