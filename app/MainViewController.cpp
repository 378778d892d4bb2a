/*
 * Drives the voice screen: the user holds the record button, and on release the recording is
 * transformed or mixed with a scene according to the preset in kingOfVoice_, then played back, and
 * it can be saved or sent. The recording path, waitingForRecorder_ and the deferred step in
 * afterStop_ carry a release through to recordingFinished, which runs that step only after the
 * recorder has closed the file. Preset changes come from the strip's buttons or from swipes, and
 * each one swaps the GIF view and the background. Transform results return through
 * VoiceTransformer callbacks, scene mixes through SceneMixFlow, and sending goes through SendFlow
 * or an injected action.
 */
#include "app/MainViewController.h"

#include "app/AdCloseButton.h"
#include "app/CL_AudioRecorder.h"
#include "app/CommentSlove.h"
#include "app/GifImageView.h"
#include "app/Localized.h"
#include "app/SavedRecording.h"
#include "app/SceneMixFlow.h"
#include "app/ScreenFlip.h"
#include "app/SendFlow.h"
#include "app/SloveData.h"
#include "app/StringUtil.h"
#include "app/VoicePreset.h"
#include "app/VoiceTransformer.h"
#include "platform/core/Bundle.h"
#include "platform/core/Queue.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Settings.h"
#include "platform/core/Timer.h"
#include "platform/media/AudioSession.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Slider.h"
#include "platform/ui/components/ActivityHud.h"
#include "platform/ui/components/ToastView.h"

#include <algorithm>
#include <optional>

namespace {

// When set, replaces the built-in send menu for every instance of this screen.
MainViewController::ScreenAction gPopMenuAction;
std::function<std::shared_ptr<ui::ViewController>()> gLibraryScreenFactory;

// Localized::text falls back to the key itself, so a key with no entry is shown as it stands.
void toast(const std::string& key, int durationMs = ui::ToastView::kDefaultDurationMs) {
    ui::ToastView::showToast(Localized::text(key), ui::ToastGravity::Center, durationMs);
}

// The end of a save: where it went, or nothing when the MP3 could not be made
// or kept (a saved recording of the same name stays as it was).
void toastSaved(const std::optional<std::string>& saved) {
    toast(saved ? "保存成功..." : "保存失败...", 2000);
}

// A press the recorder could not record (not started, or its file not written).
void toastRecordingFailed() {
    toast("录音失败...", 2000);
}

void removeActivityFrom(const std::weak_ptr<ui::View>& host) {
    ui::ActivityHud::removeActivity(host.lock());
}

} // namespace

std::shared_ptr<MainViewController> MainViewController::create() {
    return std::make_shared<MainViewController>();
}

MainViewController::MainViewController() : ui::ViewController("MainViewController") {
    outlet("startRecordButton", &startRecordButton);
    outlet("recommondButton", &recommondButton);
    outlet("centerView", &centerView);
    outlet("audioImageView", &audioImageView);
    outlet("audioTimeLabel", &audioTimeLabel);
    outlet("noTouchLabel", &noTouchLabel);
    outlet("customVoiceView", &customVoiceView);
    outlet("recordSpeedTextLabel", &recordSpeedTextLabel);
    outlet("recordToneTextLabel", &recordToneTextLabel);
    outlet("recordFuTextLabel", &recordFuTextLabel);
    outlet("speedProgress", &speedProgress);
    outlet("toneProgress", &toneProgress);
    outlet("fuProgress", &fuProgress);
    outlet("sendButton", &sendButton);
    outlet("saveButton", &saveButton);
    outlet("otherSaveButton", &otherSaveButton);
    outlet("bottomBG", &bottomBG);
    outlet("mainButton1", &mainButton1);
    outlet("mainButton2", &mainButton2);
    outlet("recordScrollview", &recordScrollview);
    outlet("recordKindofView", &recordKindofView);
    outlet("mainBGImageView", &mainBGImageView);
    outlet("adviewCloseButton", &adviewCloseButton);
    // Binds the preset strip's buttons by name in one loop.
    const std::pair<const char*, std::shared_ptr<ui::Button>*> presets[] = {
        {"normalButton", &normalButton}, {"manButton", &manButton},
        {"womanButton", &womanButton},   {"luoliButton", &luoliButton},
        {"coolButton", &coolButton},     {"slowButton", &slowButton},
        {"quickButton", &quickButton},   {"maluButton", &maluButton},
        {"markButton", &markButton},     {"resturantButton", &resturantButton},
        {"rainButton", &rainButton},     {"singButton", &singButton},
        {"vedioButton", &vedioButton},   {"customerButton", &customerButton},
        {"allenButton", &allenButton}};
    for (auto [name, slot] : presets)
        outlet(name, slot);

    // Actions reach the screen only while it lives (the loader sends them to its owner).
    auto on = [this](void (MainViewController::*method)()) { return [this, method] { (this->*method)(); }; };
    action("jingpingAction:", [] {});
    // Only a slider sender updates a label; any other control is ignored.
    action("chageNum:", [this](ui::Control& sender) {
        if (auto* slider = dynamic_cast<ui::Slider*>(&sender)) chageNum(*slider);
    });
    action("changeRecordVoiceAction:",
           [this](ui::Control& sender) { changeRecordVoiceAction(sender.tag()); });
    action("listenAction:", on(&MainViewController::listenAction));
    action("saveRecordAction:", on(&MainViewController::saveRecordAction));
    action("sendAction:", on(&MainViewController::sendAction));
    action("goBackAction:", on(&MainViewController::goBackAction));
    action("funnySoundAction:", on(&MainViewController::funnySoundAction));
    action("hideAdView", on(&MainViewController::hideAdView));
}

MainViewController::~MainViewController() {
    // Stops the seconds counter and clears the recorder's blocks, so no late callback reaches this
    // screen while it is being destroyed.
    if (timer_) timer_->invalidate();
    if (audioRecoder_) audioRecoder_->cleanAllBlocks();
    if (pathView_) pathView_->removeFromSuperview();
    if (adView_) {
        // The banner's delegate is detached before the banner leaves the view.
        services::AdMediationService::shared().detachBannerDelegate(adView_);
        adView_->removeFromSuperview();
    }
}

void MainViewController::setPopMenuAction(ScreenAction action) {
    gPopMenuAction = std::move(action);
}

void MainViewController::setLibraryScreenFactory(
    std::function<std::shared_ptr<ui::ViewController>()> factory) {
    gLibraryScreenFactory = std::move(factory);
}

std::shared_ptr<MainViewController> MainViewController::self() {
    return std::static_pointer_cast<MainViewController>(shared_from_this());
}

// Runs task after the delay only if the screen still exists then; it holds the screen weakly.
void MainViewController::later(double seconds, std::function<void(MainViewController&)> task) {
    std::weak_ptr<MainViewController> weak = self();
    core::Queue::main()->after(seconds, [weak, task = std::move(task)] {
        if (auto screen = weak.lock()) task(*screen);
    });
}

// ---- Loading

void MainViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    bound_ = ui::Screen::main().bounds();
    // The order matters: initAllView creates TouchButton_, which sloveShouShi gives its swipes and
    // changeGIFView places views under; beforeRecord must create the recorder before any press.
    initAllData();
    initAllView();
    initAllRecord();
    sloveShouShi();
    // Entry 0 is preset 1's idle GIF, matching the preset that initAllData selects.
    changeGIFView(normalGifArray_[0]);
    beforeRecord();
    beforeListen();
    navigationItem().leftBarButtonItem = ui::BarButtonItem::system(ui::BarButtonSystemItem::Add);
    createBanner();
    // Runs after createBanner, so the banner already exists and is one of the views kept in place.
    if (ui::Device::current().systemVersionNumber() < 7.0) shiftForOldSystems();
}

void MainViewController::createBanner() {
    // An unset key is passed on as an empty string.
    const std::string key = core::Settings::getString("mediation.appKey").value_or("");
    std::weak_ptr<services::AdBannerDelegate> delegate =
        std::static_pointer_cast<services::AdBannerDelegate>(self());
    adView_ = services::AdMediationService::shared().createBannerView(key, 1, delegate);
    adView_->setFrame({0, 64, 320, 50});
    // Placed below noTouchLabel, which takes touches during a recording and then covers the banner
    // too.
    view()->insertSubviewBelow(adView_, noTouchLabel);
}

// Before 7.0 the screen's view starts below the status bar: everything moves
// up by its 20 points except the bottom bar's views and the banner.
void MainViewController::shiftForOldSystems() {
    const std::shared_ptr<ui::View> fixed[] = {bottomBG,    saveButton,  otherSaveButton,
                                               mainButton1, mainButton2, adView_};
    for (const auto& subview : view()->subviews()) {
        // Compares pointers, so only these exact views stay in place.
        if (std::find(std::begin(fixed), std::end(fixed), subview) != std::end(fixed)) continue;
        auto frame = subview->frame();
        subview->setFrame({frame.x(), frame.y() - 20, frame.width(), frame.height()});
    }
}

void MainViewController::viewDidUnload() {
    // Keeps TouchButton_, pathView_ and adView_, which the screen creates itself rather than
    // loading.
    startRecordButton = recommondButton = sendButton = saveButton = otherSaveButton = mainButton2 =
        adviewCloseButton = nullptr;
    centerView = customVoiceView = recordKindofView = nullptr;
    audioImageView = bottomBG = mainButton1 = mainBGImageView = nullptr;
    audioTimeLabel = noTouchLabel = recordSpeedTextLabel = recordToneTextLabel = recordFuTextLabel = nullptr;
    speedProgress = toneProgress = fuProgress = nullptr;
    recordScrollview = nullptr;
    normalButton = manButton = womanButton = luoliButton = coolButton = slowButton = quickButton =
        maluButton = markButton = resturantButton = rainButton = singButton = vedioButton = customerButton =
            allenButton = nullptr;
}

void MainViewController::initAllData() {
    // Each table is indexed by preset number minus 1.
    numArray_ = VoicePreset::numArray();
    gifArray_ = VoicePreset::gifArray();
    normalGifArray_ = VoicePreset::normalGifArray();
    bgArray_ = VoicePreset::bgArray();
    changeSaveRecordSpeedAndSaveRecordToneAndSaveRecordZheng(0, 0, 0);
    // Starts on preset 1; with leftOrRightNum_ also at 1, sideFrame treats the first move as
    // backward until up records a preset.
    kingOfVoice_ = leftOrRightNum_ = 1;
    showBG(1);
    // While idle the label lets touches through; beforeSloveRecord turns it on to block other
    // controls during a recording.
    noTouchLabel->setUserInteractionEnabled(false);
}

void MainViewController::initAllView() {
    const double w = bound_.width(), h = bound_.height();
    auto root = view();
    // The preset strip is 80 points high, 128 points above the bottom, and scrolls over 1084
    // points of content.
    recordScrollview->setFrame({0, h - 128, w, 80});
    recordScrollview->setContentSize({1084, 60});
    root->insertSubviewBelow(recordScrollview, noTouchLabel);

    // Example for h = 568: y = 548 / 2 − 105 = 169.
    customVoiceView->setFrame({0, (h - 20) / 2 - 105, w, 182});
    customVoiceView->setHidden(true);
    root->insertSubviewBelow(customVoiceView, noTouchLabel);

    const ui::Rect area = root->bounds();
    centerView->setCenter({area.x() + area.width() / 2, area.y() + area.height() / 2});
    centerView->layer().cornerRadius = 8;
    centerView->setClipsToBounds(true);
    centerView->setBackgroundColor(ui::Color::rgba(0, 0, 0, 0.5));
    centerView->setHidden(true);

    std::vector<std::shared_ptr<ui::Image>> frames;
    for (int i = 1; i <= 5; ++i)
        frames.push_back(ui::Image::imageNamed("index_record_" + std::to_string(i) + ".png"));
    audioImageView->setAnimationImages(std::move(frames));
    audioImageView->setAnimationDuration(3.0);

    // The touch area lies under the custom panel so the panel's sliders and
    // listen button stay reachable while it shows.
    TouchButton_ = ui::Button::withType(ui::ButtonType::Custom, {0, 44, w, h - 192});
    TouchButton_->setBackgroundColor(ui::Color::clear());
    root->insertSubviewBelow(TouchButton_, customVoiceView);
    // On a short screen the record button, held above the preset strip,
    // reaches into the custom panel: the panel's listen button stays in front.
    root->insertSubviewBelow(startRecordButton, customVoiceView);
}

void MainViewController::initAllRecord() {
    recordURL_.clear();
    uploadRecordURL_.clear();
    timeOfRecord_ = 0;
}

void MainViewController::sloveShouShi() {
    std::weak_ptr<MainViewController> weak = self();
    auto press = std::make_shared<ui::LongPressGestureRecognizer>();
    // A zero duration makes the press begin on touch-down, so Began marks the press and Ended or
    // Cancelled the release.
    press->minimumPressDuration = 0;
    press->addTarget(weak, "longPress:", [weak](ui::GestureRecognizer& g) {
        if (auto s = weak.lock()) s->longPress(g);
    });
    startRecordButton->addGestureRecognizer(press);

    auto left = std::make_shared<ui::SwipeGestureRecognizer>();
    left->direction = ui::SwipeDirection::Left;
    // A left swipe moves to the next preset and a right swipe to the previous one.
    left->addTarget(weak, "turnRight:", [weak](ui::GestureRecognizer&) {
        if (auto s = weak.lock()) s->turnRight();
    });
    TouchButton_->addGestureRecognizer(left);
    auto right = std::make_shared<ui::SwipeGestureRecognizer>();
    right->direction = ui::SwipeDirection::Right;
    right->addTarget(weak, "turnLeft:", [weak](ui::GestureRecognizer&) {
        if (auto s = weak.lock()) s->turnLeft();
    });
    TouchButton_->addGestureRecognizer(right);
}

void MainViewController::beforeRecord() {
    auto& session = media::AudioSession::sharedInstance();
    // The session is activated only if the category could be set; output goes to the speaker
    // either way.
    if (session.setCategory(media::AudioSession::Category::PlayAndRecord)) session.setActive(true);
    session.overrideOutputAudioPort(media::AudioSession::PortOverride::Speaker);

    std::weak_ptr<MainViewController> weak = self();
    // Only the finish block is given; the encode-error and received-recording blocks are null.
    audioRecoder_ =
        CL_AudioRecorder::initWithFinishRecordingBlockEncodeErrorRecordingBlockReceivedRecordingBlock(
            [weak](CL_AudioRecorder&, bool success) {
                if (auto s = weak.lock()) s->recordingFinished(success);
            },
            nullptr, nullptr);
    myplayer_ = media::AudioPlayer::create();

    VoiceTransformer::Callbacks callbacks;
    callbacks.setUploadRecordURL = [weak](const std::string& output) {
        auto s = weak.lock();
        // A transform output is kept only while a recording exists; output that arrives after the
        // paths were cleared is ignored.
        if (s && !s->recordURL_.empty()) s->uploadRecordURL_ = output;
    };
    callbacks.previewReady = [weak](const std::string& output) {
        if (auto s = weak.lock()) s->listenRecord(output);
    };
    callbacks.transformFailed = [weak] {
        if (auto s = weak.lock()) s->removeActivity();
    };
    callbacks.saveFinished = [weak](const std::optional<std::string>& saved) {
        auto s = weak.lock();
        if (!s) return;
        s->removeActivity();
        toastSaved(saved);
    };
    callbacks.willSend = [weak] {
        if (auto s = weak.lock()) s->showActivity("正在发送...");
    };
    callbacks.sendFailed = [weak] {
        if (auto s = weak.lock()) s->removeActivity();
        // The failure is reported even when the screen is already gone.
        SloveData::sendFailed("The voice could not be made.");
    };
    callbacks.upload = [](const std::string& output, const std::string& nameOfPost,
                          const std::string& image) {
        SloveData::uploadFileAndNameAndNeedMp3AndImageName(output, nameOfPost, true, image);
    };
    transformer_ = VoiceTransformer::create(std::move(callbacks));
}

void MainViewController::beforeListen() {
    // Plays the bundled sample once when loading, if the bundle has it.
    if (auto path = core::Bundle::mainBundle().pathForResource("temp", "caf")) listenRecord(path->string());
}

void MainViewController::showBG(int k) {
    auto mark = ui::Image::imageNamed("index_xuanzhong_03.png");
    // Marks only button k and clears every other one; a k with no button clears them all.
    for (int i = 1; i <= VoicePreset::kCount; ++i)
        if (auto b = presetButton(i)) b->setBackgroundImage(i == k ? mark : nullptr);
}

std::shared_ptr<ui::Button> MainViewController::presetButton(int k) const {
    const std::shared_ptr<ui::Button>* buttons[] = {
        &normalButton, &manButton,   &womanButton, &luoliButton,   &coolButton,
        &slowButton,   &quickButton, &maluButton,  &markButton,    &resturantButton,
        &rainButton,   &singButton,  &vedioButton, &customerButton};
    // k is 1-based; a k that VoicePreset rejects gives null.
    return VoicePreset::isValid(k) ? *buttons[k - 1] : nullptr;
}

void MainViewController::hideImageViewAndHide(bool panelHidden, bool animationHidden) {
    customVoiceView->setHidden(panelHidden);
    if (pathView_) pathView_->setHidden(animationHidden);
}

// ---- Recording

void MainViewController::longPress(ui::GestureRecognizer& recognizer) {
    switch (recognizer.state()) {
    case ui::GestureState::Began: {
        // ignoringPress_, startPending_ and isOver_ tell the release which of the start paths
        // below this press took.
        if (waitingForRecorder_) {
            // The recorder is still closing the recording just made, which is
            // then converted from its file: a new recording would write over
            // that file before the conversion reads it. This press records
            // nothing, and says why.
            ignoringPress_ = true;
            toast("RecorderBusy", 1000);
            break;
        }
        stopPlayer();
        startRecordButton->setAlpha(0);
        const auto& idle = normalGifArray_[size_t(kingOfVoice_ - 1)];
        if (!idle.empty()) changeGIFView(idle);
        beforeSloveRecord();
        // Example: a press released within the first second gets no tick, so afterSloveRecord
        // clears the paths and waitingForRecorder_ but still queues a stop; a new press before
        // that stop runs finds the recorder recording and waits here.
        if (recorderIsClosing()) {
            // A dropped, too short recording is still being stopped: this
            // one starts as soon as the recorder has closed it.
            startPending_ = true;
            break;
        }
        startRecording();
        break;
    }
    case ui::GestureState::Ended:
    case ui::GestureState::Cancelled:
        if (ignoringPress_) {
            ignoringPress_ = false;
        } else if (startPending_) {
            // Let go before the recording could start: as short as can be.
            startPending_ = false;
            afterSloveRecord();
        } else if (isOver_) {
            // The 60-second limit already ended this recording, so the release only restores the
            // button.
            startRecordButton->setAlpha(1);
            isOver_ = false;
        } else {
            afterSloveRecord();
        }
        break;
    default:
        break;
    }
}

void MainViewController::startRecording() {
    startRecords();
    std::weak_ptr<MainViewController> weak = self();
    // Only one counter runs: an earlier timer is stopped before the new one starts.
    if (timer_) timer_->invalidate();
    timer_ = core::Timer::scheduled(1.0, true, [weak](core::Timer&) {
        if (auto s = weak.lock()) s->changeNum();
    });
}

bool MainViewController::recorderIsClosing() const {
    return waitingForRecorder_ || recorderIsRecording();
}

bool MainViewController::recorderIsRecording() const {
    // The recorder wrapper, or the recorder inside it, may be absent; either case counts as not
    // recording.
    const auto& recorder = audioRecoder_ ? audioRecoder_->audioRecorder() : nullptr;
    return recorder && recorder->isRecording();
}

void MainViewController::beforeSloveRecord() {
    noTouchLabel->setUserInteractionEnabled(true);
    // Every press resets the custom panel's three sliders and labels to 1.0.
    for (auto& slider : {speedProgress, toneProgress, fuProgress})
        slider->setValue(1.0);
    for (auto& label : {recordSpeedTextLabel, recordToneTextLabel, recordFuTextLabel})
        label->setText("1.0");
    audioTimeLabel->setText(Localized::text("NoClickToStop"));
    audioImageView->startAnimating();
    view()->addSubview(centerView);
    centerView->setHidden(false);
}

void MainViewController::startRecords() {
    // A new press supersedes whatever waited for the previous recording.
    afterStop_ = nullptr;
    waitingForRecorder_ = false;
    if (audioRecoder_->startRecord()) {
        // Both paths start at the raw file; setUploadRecordURL later replaces the upload path with
        // the transform's output.
        recordURL_ = uploadRecordURL_ = audioRecoder_->recorderingPath();
    } else {
        // A refused start is no recording: save, send and listen ask for one.
        recordURL_.clear();
        uploadRecordURL_.clear();
    }
}

void MainViewController::changeNum() {
    // Example: ticks 1 to 59 show 1 to 59 seconds; the 60th tick ends the recording, and isOver_
    // tells the later release that there is nothing left to end.
    if (timeOfRecord_ < 59) {
        ++timeOfRecord_;
        audioTimeLabel->setText(std::to_string(timeOfRecord_) + "秒");
        return;
    }
    toast("Over60s", 1000);
    afterSloveRecord();
    isOver_ = true;
}

void MainViewController::afterSloveRecord() {
    startRecordButton->setAlpha(1);
    noTouchLabel->setUserInteractionEnabled(false);
    audioImageView->stopAnimating();
    centerView->removeFromSuperview();
    const bool recording = !recordURL_.empty();
    // Waiting is set whenever a recording path exists; recordingFinished clears it when the
    // recorder reports the file closed.
    waitingForRecorder_ = recording;
    // A recorder that never started or has ended on a failed write is not
    // stopped: that stop, due a tenth of a second later, would end the
    // recording of a press made meanwhile.
    if (recorderIsRecording()) stopRecords();
    if (timer_) {
        timer_->invalidate();
        timer_.reset();
    }
    // Example: a release after 0.6 s has seen no tick, so it shows a toast, clears the paths and
    // waits for nothing; the recorder's later finish then finds no step to run.
    if (timeOfRecord_ < 1) {
        toast("NoOver01s", 1000);
        initAllRecord();
        waitingForRecorder_ = false;
        return;
    }
    // The step runs in recordingFinished: a transform preset converts, a scene preset mixes, and
    // other presets wait for nothing.
    const int k = kingOfVoice_;
    // The transform or mix reads the file only once the recorder has closed it.
    if (!recording) {
        toastRecordingFailed();
    } else if (VoicePreset::isTransform(k)) {
        changeGIFView(gifArray_[size_t(k - 1)]);
        afterStop_ = [](MainViewController& s) { s.GoChangeRecord(); };
    } else if (VoicePreset::isScene(k)) {
        afterStop_ = [](MainViewController& s) { s.mixSound(true); };
    }
    // Resets the counter for the next press; the short-recording path above resets it through
    // initAllRecord.
    timeOfRecord_ = 0;
}

void MainViewController::stopRecords() {
    std::weak_ptr<CL_AudioRecorder> recorder = audioRecoder_;
    // The stop makes a round trip through a serial queue and back to the main queue, so it runs
    // after the main thread's current work; the recorder is held weakly.
    auto queue = core::Queue::serial("stopQueue");
    queue->async([recorder] {
        core::Queue::main()->async([recorder] {
            if (auto r = recorder.lock()) r->stopRecord();
        });
    });
}

void MainViewController::recordingFinished(bool success) {
    // The step is taken and waitingForRecorder_ is cleared before it runs, so GoChangeRecord or
    // mixSound proceeds instead of deferring itself again.
    auto next = std::move(afterStop_);
    // Let go and long enough: the user waits for this recording's voice.
    const bool awaited = waitingForRecorder_;
    waitingForRecorder_ = false;
    afterStop_ = nullptr;
    if (!success) {
        // Nothing usable was written. While the button is still held, the
        // seconds go on counting and letting go tells the user.
        if (awaited) toastRecordingFailed();
        recordURL_.clear();
        uploadRecordURL_.clear();
    } else if (next) {
        next(*this);
    }
    // A press that began while the recorder was closing starts recording now.
    if (startPending_) {
        startPending_ = false;
        startRecording();
    }
}

// ---- Preset selection

void MainViewController::changeRecordVoiceAction(int t) {
    stopPlayer();
    if (!VoicePreset::isValid(t)) return;
    // Choosing the current preset again replays its result: a transform preset plays the
    // transformed file, and a scene preset plays the mix once SceneMixFlow is idle and ready.
    if (t == kingOfVoice_) {
        if (VoicePreset::isCustom(t) || recordURL_.empty()) return;
        changeGIFView(gifArray_[size_t(t - 1)]);
        if (VoicePreset::isTransform(t)) {
            listenRecord(uploadRecordURL_);
        } else {
            // Replay the mix once it is complete.
            std::weak_ptr<MainViewController> weak = self();
            SceneMixFlow::shared().whenIdle([weak](bool ready) {
                auto s = weak.lock();
                if (s && ready) s->listenRecord(SceneMixFlow::mixPath());
            });
        }
        return;
    }
    kingOfVoice_ = t;
    showBG(t);

    ui::View::beginAnimations("sds");
    ui::View::setAnimationDuration(0.5);
    // Example: going from preset 3 to 5, sideFrame(false) gives x = −w, so the old GIF leaves to
    // the left; up later brings the new one in from x = w.
    if (pathView_) pathView_->setFrame(sideFrame(false));
    ui::View::commitAnimations();

    ui::Transition fade;
    fade.duration = 0.8;
    fade.timingFunction = "easeOut";
    fade.type = "fade";
    fade.subtype = "fromTop";
    mainBGImageView->layer().addAnimation(fade, "阿萨德");
    // Example: a 480-point screen loads "<word>-bg-i4"; every other height loads "<word>-bg-i5".
    const std::string size = bound_.height() == 480 ? "4" : "5";
    mainBGImageView->setImage(
        ui::Image::imageNamed(std::string(VoicePreset::entry(t).backgroundWord) + "-bg-i" + size));

    if (VoicePreset::isCustom(t)) {
        // After 0.3 s, up opens the custom panel and hides the GIF.
        later(0.3, [](MainViewController& s) { s.up("自定义"); });
        return;
    }
    if (VoicePreset::isTransform(t)) {
        auto stored = VoicePreset::storedSettings(t);
        changeSaveRecordSpeedAndSaveRecordToneAndSaveRecordZheng(stored.speed, stored.tone, stored.zheng);
        // With a recording, the preset's stored settings re-transform it and the talking GIF
        // slides in; without one, the idle GIF does.
        if (!uploadRecordURL_.empty() && !recordURL_.empty()) {
            later(0.3, [name = gifArray_[size_t(t - 1)]](MainViewController& s) { s.up(name); });
            GoChangeRecord();
        } else {
            later(0.3, [name = normalGifArray_[size_t(t - 1)]](MainViewController& s) { s.up(name); });
        }
    } else if (!recordURL_.empty()) {
        mixSound(false);
    } else {
        later(0.3, [name = normalGifArray_[size_t(t - 1)]](MainViewController& s) { s.up(name); });
    }
    // Closes the custom panel and shows the GIF view for every preset except the custom one; the
    // delayed up runs afterwards.
    hideImageViewAndHide(true, false);
}

void MainViewController::turnLeft() {
    swipeTo(kingOfVoice_ - 1);
}

void MainViewController::turnRight() {
    swipeTo(kingOfVoice_ + 1);
}

void MainViewController::swipeTo(int target) {
    stopPlayer();
    // Going past either end of the presets shows a toast and changes nothing.
    if (!VoicePreset::isValid(target)) {
        toast("NoPush", 2000);
        return;
    }
    // Example: targets 1 to 3 use offset 0, target 5 uses 140 and target 14 uses 770.
    const double x = target <= 3 ? 0 : 70.0 * target - 210;
    recordScrollview->setContentOffset({x, 0}, true);
    recordScrollview->setBouncesZoom(false);
    changeRecordVoiceAction(target);
}

// ---- Preset animation

ui::Rect MainViewController::restingFrame(bool moved) const {
    const double w = bound_.width(), h = bound_.height();
    // Example for a 320 × 568 screen: the frame is x 30, y 124 and 254 high; preset 11 is 280 high
    // and, once moved, sits at y 111.
    const bool tall = kingOfVoice_ == 11;
    const double y = (h - 20) / 2 - (moved && tall ? 163 : 150);
    return {(w - 260) / 2, y, 260, tall ? 280.0 : 254.0};
}

ui::Rect MainViewController::sideFrame(bool arriving) const {
    const double w = bound_.width(), h = bound_.height();
    const bool forward = kingOfVoice_ > leftOrRightNum_;
    // A move to a higher preset brings the new GIF in from the right (x = w) and sends the old one
    // out to the left (x = −w); a move to a lower preset does the reverse.
    const double x = (forward == arriving) ? w : -w;
    return {x, (h - 192) / 2, 160, 100};
}

void MainViewController::changeGIFView(const std::string& name) {
    if (pathView_) pathView_->removeFromSuperview();
    auto path = core::Bundle::mainBundle().pathForResource(name, "gif");
    pathView_ =
        GifImageView::initWithFrameFilePath(restingFrame(false), path ? *path : std::filesystem::path());
    // Kept below TouchButton_ so that swipes over the GIF still reach the touch area.
    view()->insertSubviewBelow(pathView_, TouchButton_);
}

void MainViewController::up(const std::string& name) {
    const ui::Rect arriving = sideFrame(true);
    if (pathView_) pathView_->removeFromSuperview();
    auto path = core::Bundle::mainBundle().pathForResource(name, "gif");
    pathView_ = GifImageView::initWithFrameFilePath(arriving, path ? *path : std::filesystem::path());
    view()->insertSubviewBelow(pathView_, TouchButton_);
    ui::View::beginAnimations("next");
    ui::View::setAnimationDuration(0.3);
    pathView_->setFrame(restingFrame(true));
    ui::View::commitAnimations();
    if (VoicePreset::isCustom(kingOfVoice_)) hideImageViewAndHide(false, true);
    // Recorded last, so the next move's direction is judged from this preset.
    leftOrRightNum_ = kingOfVoice_;
}

// ---- Transform, mix, playback

void MainViewController::changeSaveRecordSpeedAndSaveRecordToneAndSaveRecordZheng(float speed, int tone,
                                                                                  float zheng) {
    saveRecordSpeed_ = speed;
    saveRecordTone_ = tone;
    saveRecordZheng_ = zheng;
}

void MainViewController::GoChangeRecord() {
    // The HUD shows at once, including while the conversion waits for the recorder; the call made
    // again from afterStop_ shows it a second time.
    showActivity("正在转换...");
    if (waitingForRecorder_) {
        // The recorder is still closing the file: convert once it has.
        afterStop_ = [](MainViewController& s) { s.GoChangeRecord(); };
        return;
    }
    ++transformsStarted_;
    // The request carries the raw recording, the current settings, the preset, the save-or-send
    // flag and the post name; results come back through the callbacks set in beforeRecord.
    transformer_->startChangeRecord({recordURL_, settings(), kingOfVoice_, isSaveOrSend_, nameOfPost_});
}

void MainViewController::beforeUPLoadChangeRecord() {
    ++transformsStarted_;
    transformer_->startBeforeUPLoadChangeRecord(
        {recordURL_, settings(), kingOfVoice_, isSaveOrSend_, nameOfPost_});
}

void MainViewController::mixSound(bool afterRecording) {
    const int k = kingOfVoice_;
    if (!VoicePreset::isScene(k)) return;
    const std::string talking = gifArray_[size_t(k - 1)];
    // Right after a recording, the talking GIF is placed at once; on a preset change it slides in
    // after 0.3 s.
    if (afterRecording)
        changeGIFView(talking);
    else
        later(0.3, [talking](MainViewController& s) { s.up(talking); });

    if (waitingForRecorder_) {
        // The recorder is still closing the file: mix once it has.
        afterStop_ = [k](MainViewController& s) {
            // A mix that was waiting is dropped if the user has since picked another preset.
            if (s.kingOfVoice_ == k) s.startMix();
        };
        return;
    }
    startMix();
}

void MainViewController::startMix() {
    const int k = kingOfVoice_;
    std::weak_ptr<MainViewController> weak = self();
    // The HUD host is held weakly, so the mix flow can still remove the HUD after the screen is
    // gone; play then falls back to removing it.
    std::weak_ptr<ui::View> host = hudHost();
    SceneMixFlow::Client client;
    client.showActivity = [host](const std::string& text) {
        ui::ActivityHud::showActivity(host.lock(), text);
    };
    client.play = [weak, host](const std::string& path) {
        if (auto s = weak.lock())
            s->listenRecord(path);
        else
            removeActivityFrom(host);
    };
    client.removeActivity = [host] { removeActivityFrom(host); };
    ++mixesStarted_;
    SceneMixFlow::shared().mixSound(k, recordURL_, std::move(client));
}

void MainViewController::listenRecord(const std::string& path) {
    // Callbacks may arrive off the main thread; the call is posted back to the main queue while
    // the screen lives.
    if (!core::RunLoop::main().isMainThread()) {
        std::weak_ptr<MainViewController> weak = self();
        core::Queue::main()->async([weak, path] {
            if (auto s = weak.lock()) s->listenRecord(path);
        });
        return;
    }
    removeActivity();
    // Each playback creates a new player, whose finish returns the GIF to idle through the
    // delegate below.
    myplayer_ = media::AudioPlayer::createWithContentsOfFile(path);
    myplayer_->setDelegate(std::static_pointer_cast<media::AudioPlayerDelegate>(self()));
    myplayer_->prepareToPlay();
    myplayer_->play();
}

void MainViewController::stopPlayer() {
    if (myplayer_ && myplayer_->isPlaying()) myplayer_->stop();
}

void MainViewController::audioPlayerDidFinishPlayingSuccessfully(media::AudioPlayer&, bool) {
    // The custom preset keeps its GIF hidden, so no idle GIF is put back for it.
    if (!VoicePreset::isCustom(kingOfVoice_)) changeGIFView(normalGifArray_[size_t(kingOfVoice_ - 1)]);
}

std::shared_ptr<ui::View> MainViewController::hudHost() const {
    auto nav = navigationController();
    // Without a navigation controller, the HUD host is null.
    return nav ? nav->view() : nullptr;
}

void MainViewController::showActivity(const std::string& label) {
    ui::ActivityHud::showActivity(hudHost(), label);
}

void MainViewController::removeActivity() {
    ui::ActivityHud::removeActivity(hudHost());
}

// ---- Custom panel, save and send

void MainViewController::chageNum(ui::Slider& slider) {
    std::shared_ptr<ui::Label> labels[] = {recordSpeedTextLabel, recordToneTextLabel, recordFuTextLabel};
    const int tag = slider.tag();
    // Labels are chosen by slider tag 1 to 3, and other tags are ignored; the value is rounded, so
    // 1.6 shows as "2".
    if (tag >= 1 && tag <= 3) labels[tag - 1]->setText(StringUtil::format("%.0f", slider.value()));
}

void MainViewController::listenAction() {
    // Either path is enough; both are empty only when there is no usable recording.
    if (uploadRecordURL_.empty() && recordURL_.empty()) {
        toast("请先录音...", 2000);
        return;
    }
    stopPlayer();
    // Reads the three labels' texts as the custom settings.
    auto custom = VoicePreset::customSettings(recordSpeedTextLabel->text(), recordToneTextLabel->text(),
                                              recordFuTextLabel->text());
    changeSaveRecordSpeedAndSaveRecordToneAndSaveRecordZheng(custom.speed, custom.tone, custom.zheng);
    GoChangeRecord();
}

bool MainViewController::readyToKeepVoice() {
    if (uploadRecordURL_.empty() && recordURL_.empty()) {
        toast("请先录音...");
        return false;
    }
    stopPlayer();
    const auto& idle = normalGifArray_[size_t(kingOfVoice_ - 1)];
    if (!idle.empty()) changeGIFView(idle);
    return true;
}

void MainViewController::saveRecordAction() {
    if (!readyToKeepVoice()) return;
    // The delay gives the idle GIF swapped in by readyToKeepVoice a moment to show before the save
    // starts.
    later(0.2, [](MainViewController& s) { s.saveRecordName(); });
}

void MainViewController::sendAction() {
    if (!readyToKeepVoice()) return;
    // Stays disabled until the send flow calls enableSendButton.
    sendButton->setUserInteractionEnabled(false);
    later(0.2, [](MainViewController& s) { s.popMenuAction(); });
}

void MainViewController::popMenuAction() {
    // An injected action replaces the built-in SendFlow entirely.
    if (gPopMenuAction) {
        gPopMenuAction(*this);
        return;
    }
    // The send flow is created the first time it is needed and reused afterwards.
    if (!sendFlow_) sendFlow_ = makeSendFlow();
    sendFlow_->popMenuAction();
}

std::shared_ptr<SendFlow> MainViewController::makeSendFlow() {
    std::weak_ptr<MainViewController> weak = self();
    SendFlow::Screen screen;
    // Each closure holds the screen weakly and falls back to preset 0 or a null view once it is
    // gone.
    screen.kingOfVoice = [weak] {
        auto s = weak.lock();
        return s ? s->kingOfVoice_ : 0;
    };
    screen.view = [weak]() -> std::shared_ptr<ui::View> {
        auto s = weak.lock();
        return s ? s->view() : nullptr;
    };
    screen.hudHost = [weak]() -> std::shared_ptr<ui::View> {
        auto s = weak.lock();
        return s ? s->hudHost() : nullptr;
    };
    screen.enableSendButton = [weak] {
        if (auto s = weak.lock()) s->sendButton->setUserInteractionEnabled(true);
    };
    screen.setIsSaveOrSend = [weak](bool on) {
        if (auto s = weak.lock()) s->isSaveOrSend_ = on;
    };
    // The send worker uploads under the name of the target the menu chose.
    screen.startBeforeUPLoadChangeRecord = [weak] {
        auto s = weak.lock();
        if (!s) return;
        if (s->sendFlow_) s->nameOfPost_ = s->sendFlow_->nameOfPost();
        s->beforeUPLoadChangeRecord();
    };
    return SendFlow::create(std::move(screen));
}

void MainViewController::saveRecordName() {
    showActivity("正在保存...");
    const int k = kingOfVoice_;
    // A non-scene preset is saved through the transformer with the save flag set; saveFinished
    // then removes the HUD and shows the result.
    if (!VoicePreset::isScene(k)) {
        isSaveOrSend_ = true;
        beforeUPLoadChangeRecord();
        return;
    }
    // A scene voice is the finished mix; wait for one that is still running.
    std::weak_ptr<ui::View> host = hudHost();
    SceneMixFlow::shared().whenIdle([host, k](bool ready) {
        std::optional<std::string> saved;
        // When the mix is not ready, nothing is saved and the failure toast shows.
        if (ready) saved = SavedRecording::encodeAndKeep(SceneMixFlow::mixPath(), k);
        removeActivityFrom(host);
        toastSaved(saved);
    });
}

// ---- Banner and navigation

void MainViewController::bannerDidReceiveAd(ui::View&) {
    // Runs each time an ad arrives.
    addADViewCloseButton();
}

// The screen's own close button closes the banner, not the service.
bool MainViewController::bannerShouldHandleClose(ui::View&) {
    return false;
}

void MainViewController::bannerWillPresentFullScreen(ui::View&) {
    CommentSlove::hideStatue();
}

void MainViewController::bannerDidDismissFullScreen(ui::View&) {
    CommentSlove::showStatue();
}

std::shared_ptr<ui::ViewController> MainViewController::presentingViewControllerForAd() {
    return shared_from_this();
}

void MainViewController::addADViewCloseButton() {
    AdCloseButton::show(adviewCloseButton);
}

void MainViewController::hideAdView() {
    if (adviewCloseButton) adviewCloseButton->removeFromSuperview();
}

void MainViewController::goBackAction() {
    stopPlayer();
    // Playback stops before leaving, and again before flipping to the library below.
    ScreenFlip::backToRoot(*this);
}

void MainViewController::funnySoundAction() {
    stopPlayer();
    ScreenFlip::flipTo(*this, "fromRight", gLibraryScreenFactory);
}
