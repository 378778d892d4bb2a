/*
 * Runs the voice library screen: a left list of rows (recent voices, then each unlocked pack, then
 * the saved recordings) and a right list of the selected row's sounds. kindOfFile_ and numOfList_
 * record the selected row and drive both tables' data. alpha_ keeps one play state per content
 * row, and numOfCont_ names the last row tapped so the player's finish callback can reset it. A
 * watched video raises the unlock count through VideoUnlockCounter, a banner ad pushes the lists
 * down when it first arrives, and a deletion waits for a confirmation alert before it touches the
 * recent list or the saved files.
 */
#include "app/FunnySoundViewController.h"

#include "app/AdCloseButton.h"
#include "app/FileManagerInstance.h"
#include "app/FunnyContentCell.h"
#include "app/FunnyLIstCell.h"
#include "app/Localized.h"
#include "app/MainViewController.h"
#include "app/OverlayInset.h"
#include "app/RecentVoices.h"
#include "app/SavedRecordingList.h"
#include "app/ScreenFlip.h"
#include "app/StringUtil.h"
#include "app/VideoUnlockCounter.h"
#include "app/VoiceIcon.h"
#include "app/VoicePackIndex.h"
#include "platform/core/Bundle.h"
#include "platform/core/Files.h"
#include "platform/core/Json.h"
#include "platform/core/Queue.h"
#include "platform/core/Settings.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "platform/ui/components/ToastView.h"

#include <filesystem>

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// The video button is moved to its place on the first appearance in the process only.
bool gVideoButtonPlaced = false;

// Row heights of the left list and the content list; tableViewHeightForRowAtIndexPath picks one by
// table.
constexpr double kListRowHeight = 52;
constexpr double kContentRowHeight = 104;

// Null for a list that is not an array or a row outside it, so callers can look up rows of lists
// that changed since they were drawn.
const json* elementAt(const json& list, int row) {
    if (!list.is_array() || row < 0 || static_cast<size_t>(row) >= list.size()) return nullptr;
    return &list[static_cast<size_t>(row)];
}

// Keeps x and width and replaces only the vertical placement.
void setFrameY(ui::View& view, double y, double height) {
    ui::Rect f = view.frame();
    view.setFrame({f.x(), y, f.width(), height});
}

} // namespace

std::shared_ptr<FunnySoundViewController> FunnySoundViewController::make() {
    return std::make_shared<FunnySoundViewController>();
}

FunnySoundViewController::FunnySoundViewController() : ui::ViewController("FunnySoundViewController") {
    outlet("listTableView", &listTableView);
    outlet("contentTableView", &contentTableView);
    outlet("nullBtn", &nullBtn);
    outlet("adviewCloseButton", &adviewCloseButton);
    // Actions reach the screen only while it lives (the loader sends them to its owner).
    action("goBackAction:", [this] { goBackAction(); });
    action("turnToChangeView:", [this] { turnToChangeView(); });
    action("hideAdView", [this] { hideAdView(); });
}

FunnySoundViewController::~FunnySoundViewController() {
    // The observer is removed only if viewDidLoad registered it, and the banner's delegate is
    // detached before the banner view leaves the view tree.
    if (observing_) core::NotificationCenter::defaultCenter().removeObserver(useArrayObserver_);
    if (adView_) {
        services::AdMediationService::shared().detachBannerDelegate(adView_);
        adView_->removeFromSuperview();
    }
    if (adviewCloseButton) adviewCloseButton->removeFromSuperview();
}

std::shared_ptr<FunnySoundViewController> FunnySoundViewController::self() {
    return std::static_pointer_cast<FunnySoundViewController>(shared_from_this());
}

// ---- Loading and appearing

void FunnySoundViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    auto me = self();
    std::weak_ptr<FunnySoundViewController> weak = me;
    // The observer holds the screen weakly, so a recent-list change after the screen is gone is
    // ignored.
    useArrayObserver_ = core::NotificationCenter::defaultCenter().addObserver(
        RecentVoices::kUpdateNotification, nullptr, [weak](const core::Notification&) {
            if (auto screen = weak.lock()) screen->recentListChanged();
        });
    observing_ = true;
    // Both lists share this controller as data source and delegate, and each callback below tells
    // them apart by comparing the table's address.
    for (auto& table : {listTableView, contentTableView}) {
        table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(me));
        table->setTableDelegate(std::static_pointer_cast<ui::TableViewDelegate>(me));
    }

    // Without the bundled intro sound an empty player is made, so audio_ is set from here on.
    auto intro = core::Bundle::mainBundle().pathForResource("temp", "caf");
    audio_ =
        intro ? media::AudioPlayer::createWithContentsOfFile(intro->string()) : media::AudioPlayer::create();
    audio_->play();

    allKindOfArray_ = VoicePackIndex::loadComplete();
    saveFileArray_ = SavedRecordingList::names();
    useArr_ = json::array();
    updateUseArray();

    // The screen starts on the first pack row with every row idle; updateContent(1) below runs the
    // same selection through selectList so that the lists and the empty-list button match it.
    resetPlayStates();
    kindOfFile_ = kLocalFile;
    numOfList_ = 1;
    isFirstLauch_ = true;
    // isiOS7_ picks the list offsets used when the banner appears or is closed.
    isiOS7_ = ui::Device::current().systemVersionNumber() >= 7.0;

    // The lists' full height is the screen's height less 64; the banner takes 50 of it when shown.
    heightOfTableview_ = ui::Screen::main().bounds().height() - 64;
    centerNullButton(0);
    view()->addSubview(nullBtn);
    addBackgrounds();
    createBanner();
    // kindOfFile_ is already kLocalFile here, so playMusic resolves "temp.caf" through the bundle
    // rather than among the saved recordings.
    playMusic("temp.caf");
    updateContent(1);
    navigationItem().leftBarButtonItem = ui::BarButtonItem::system(ui::BarButtonSystemItem::Add);
    // Runs last, after every subview is in place, because before 7.0 it shifts all of them.
    changeWithEveryiOS();
}

void FunnySoundViewController::addBackgrounds() {
    listTableView->setBackgroundView(std::make_shared<ui::ImageView>(ui::Image::imageNamed("leftFrame_bg")));
    contentTableView->setBackgroundView(
        std::make_shared<ui::ImageView>(ui::Image::imageNamed("rightFrame_bg")));
}

void FunnySoundViewController::createBanner() {
    const std::string key = core::Settings::getString("mediation.appKey").value_or("");
    adView_ = services::AdMediationService::shared().createBannerView(
        key, 1, std::static_pointer_cast<services::AdBannerDelegate>(self()));
    // Hidden until bannerDidReceiveAd reveals it and moves the lists down.
    adView_->setHidden(true);
    adView_->setFrame({0, 64, 320, 50});
    view()->addSubview(adView_);
}

void FunnySoundViewController::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    const int64_t c = VideoUnlockCounter::value();
    const int64_t packs = static_cast<int64_t>(allKindOfArray_.size());
    auto sdk = TolvekSDK::defaultSDK();
    // While the unlock count is below the number of packs beyond the free ones, the button reads
    // "更多音效"; otherwise it reads "支持我们".
    sdk->setSystemVideoBtnTitle(c < packs - VideoUnlockCounter::kFreePacks ? "更多音效" : "支持我们");
    // unlockCompletion holds the screen weakly, so the SDK's completion does not keep the screen
    // alive.
    sdk->showvideoAdBtnWithAttachViewAndCompletionHandler(ui::Application::shared().keyWindow(),
                                                          unlockCompletion(self()));
    ui::Application::shared().setStatusBarHidden(false);
    if (!gVideoButtonPlaced) {
        gVideoButtonPlaced = true;
        // resetForTesting clears the flag, so a test can place the button again.
        sdk->exchangeVideoBtnPositionWithPoint(0.1f, 0.9f);
    }
    keepListsClearOfOverlays();
}

// The video button lies on the window, over the screens pushed above this
// one: it goes with this screen and comes back when the screen does.
void FunnySoundViewController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    TolvekSDK::defaultSDK()->hideVideoAdBtn();
}

// The video button sits over the lists' lower part: each list gets as much
// room below its rows, so that its last rows scroll clear of the button.
void FunnySoundViewController::keepListsClearOfOverlays() {
    for (auto& table : {listTableView, contentTableView})
        if (table) keepClearOfOverlays(*table);
}

void FunnySoundViewController::keepClearOfOverlays(ui::ScrollView& list) {
    ui::EdgeInsets inset = list.contentInset();
    // Only the bottom inset is replaced; the top and the sides are kept.
    inset.bottom = OverlayInset::coveredBottom(list.shared_from_this());
    list.setContentInset(inset);
}

// The user may have dragged the button elsewhere since: the room follows it
// before each scroll.
void FunnySoundViewController::scrollViewWillBeginDragging(ui::ScrollView& list) {
    // Scroll views other than the two lists are ignored.
    if (&list == listTableView.get() || &list == contentTableView.get()) keepClearOfOverlays(list);
}

void FunnySoundViewController::viewDidUnload() {
    // bannerDidReceiveAd checks these outlets and does nothing while they are null.
    listTableView = contentTableView = nullptr;
    nullBtn = nullptr;
}

void FunnySoundViewController::changeWithEveryiOS() {
    // On 7.0 and later nothing moves. Earlier, every subview rises by 20 and the lists grow by 20,
    // so their bottom edges stay where they were.
    if (ui::Device::current().systemVersionNumber() >= 7.0) return;
    for (const auto& subview : view()->subviews()) {
        ui::Rect f = subview->frame();
        subview->setFrame({f.x(), f.y() - 20, f.width(), f.height()});
    }
    for (auto& table : {listTableView, contentTableView})
        setFrameY(*table, table->frame().y(), table->frame().height() + 20);
}

// ---- Video unlock

TolvekSDKVideoCompletion
FunnySoundViewController::unlockCompletion(std::weak_ptr<FunnySoundViewController> screen) {
    // The result is handed to the main queue before any state is touched, and the screen is locked
    // only there, so it may be null by then.
    return [screen](int state, bool success) {
        core::Queue::main()->async([screen, state, success] { videoEnded(screen.lock(), state, success); });
    };
}

void FunnySoundViewController::videoEnded(const std::shared_ptr<FunnySoundViewController>& screen, int state,
                                          bool success) {
    const int64_t c = VideoUnlockCounter::value();
    // The count is read first, but only a finish with state 1 and success changes anything.
    if (state != 1 || !success) return;
    // The screen may have gone: the packs are then counted from the index.
    const int64_t packs =
        static_cast<int64_t>(screen ? screen->allKindOfArray_.size() : VoicePackIndex::loadComplete().size());
    // Example: with 9 packs, a count of 4 or more switches the button to "支持我们" instead of showing
    // the unlock alert; the count is raised either way.
    if (c >= packs - 5) {
        TolvekSDK::defaultSDK()->setSystemVideoBtnTitle("支持我们");
    } else {
        ui::AlertView::make(Localized::text("解锁成功"), Localized::text("成功解锁一个新系列!"), {},
                            Localized::text("确定"))
            ->show();
    }
    // The count stops at the largest int64, so the increment cannot overflow.
    if (c < std::numeric_limits<int64_t>::max()) VideoUnlockCounter::store(c + 1);
    if (!screen) return;
    // The saved recordings' row moves down by the new pack: keep it highlighted.
    if (screen->kindOfFile_ == kMyFile) screen->numOfList_ = screen->visiblePackCount() + 1;
    // The reload shows the new pack row, and the saved row's highlight moves with it.
    if (screen->listTableView) screen->listTableView->reloadData();
}

void FunnySoundViewController::resetForTesting() {
    gVideoButtonPlaced = false;
}

// The number of pack rows in the left list, worked out from the unlock count and the number of
// listed packs.
int FunnySoundViewController::visiblePackCount() const {
    return static_cast<int>(VideoUnlockCounter::visiblePacks(VideoUnlockCounter::value(),
                                                             static_cast<int64_t>(allKindOfArray_.size())));
}

// ---- Tables

int FunnySoundViewController::tableViewNumberOfRowsInSection(ui::TableView& table, int) {
    // Row 0 is the recent list, rows 1 to visiblePackCount() are the packs, and the saved
    // recordings come last; for example, 3 visible packs give 5 rows, with the saved row at 4.
    if (&table == listTableView.get()) return visiblePackCount() + 2;
    return contentCount();
}

int FunnySoundViewController::contentCount() const {
    size_t count = 0;
    if (kindOfFile_ == kUseFile)
        count = useArr_.size();
    else if (kindOfFile_ == kLocalFile)
        count = selectedPackVoices().size();
    else if (kindOfFile_ == kMyFile)
        count = saveFileArray_.size();
    // Clamped so that a huge list cannot overflow the int row count; an unknown kind gives 0 rows.
    return static_cast<int>(std::min<size_t>(count, INT_MAX));
}

json FunnySoundViewController::selectedPackVoices() const {
    // Returns a copy of the voices for pack row numOfList_, so callers hold a list that later
    // selections do not change.
    return VoicePackIndex::voicesForRow(allKindOfArray_, numOfList_);
}

double FunnySoundViewController::tableViewHeightForRowAtIndexPath(ui::TableView& table, ui::IndexPath) {
    return &table == listTableView.get() ? kListRowHeight : kContentRowHeight;
}

std::shared_ptr<ui::TableViewCell>
FunnySoundViewController::tableViewCellForRowAtIndexPath(ui::TableView& table, ui::IndexPath path) {
    return &table == listTableView.get() ? listCell(table, path.row) : contentCell(table, path.row);
}

std::string FunnySoundViewController::listTitle(int row) const {
    // Row 0 and the row after the last visible pack have fixed titles; any other row takes its
    // pack's "name", or "" when there is none.
    if (row == 0) return Localized::text("useVoice");
    if (row == visiblePackCount() + 1) return Localized::text("myVoice");
    const json* pack = VoicePackIndex::packForRow(allKindOfArray_, row);
    const std::string* name = pack ? core::Json::textAt(*pack, "name") : nullptr;
    return name ? *name : "";
}

std::shared_ptr<ui::TableViewCell> FunnySoundViewController::listCell(ui::TableView& table, int row) {
    // Both tables reuse the identifier "cell", so the cast falls back to a new cell when the
    // dequeued one is not a FunnyLIstCell.
    auto cell = std::dynamic_pointer_cast<FunnyLIstCell>(table.dequeueReusableCell("cell"));
    if (!cell) {
        cell = FunnyLIstCell::make();
        // A layout that fails to load gives a null row.
        if (!cell) return nullptr;
        cell->setReuseIdentifier("cell");
    }
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    // The highlighted row is the one selectList last stored in numOfList_.
    const bool selected = row == numOfList_;
    cell->listFrameImageView->setImage(ui::Image::imageNamed(selected ? "left_select" : "left_unSelect"));
    cell->listTitleText->setTextColor(selected ? ui::Color::black() : ui::Color::lightGray());
    // The tag carries the row to selectList, which reads it as the row to select.
    cell->listImageButton->setTag(row);
    std::weak_ptr<FunnySoundViewController> weak = self();
    cell->listImageButton->addTarget(
        weak, "selectList:",
        [weak](ui::Control& sender) {
            if (auto screen = weak.lock()) screen->selectList(sender);
        },
        ui::ControlEvent::TouchUpInside);
    cell->listTitleText->setText(listTitle(row));
    return cell;
}

std::shared_ptr<ui::TableViewCell> FunnySoundViewController::contentCell(ui::TableView& table, int row) {
    auto cell = std::dynamic_pointer_cast<FunnyContentCell>(table.dequeueReusableCell("cell"));
    if (!cell) {
        cell = FunnyContentCell::make();
        if (!cell) return nullptr;
        cell->setReuseIdentifier("cell");
    }
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    // Delete starts hidden and is shown only for the recent and saved lists, the only kinds
    // deleteConfirmed acts on.
    cell->deleteBtn->setHidden(true);
    std::shared_ptr<ui::Image> icon;
    std::string title;
    if (kindOfFile_ == kUseFile) {
        cell->deleteBtn->setHidden(false);
        // Each cell gets a copy of the list it shows, and its share menu sends from that copy.
        cell->initsAndDataAndIsSave(row, useArr_, false);
        if (const json* item = elementAt(useArr_, row)) {
            if (const std::string* image = core::Json::textAt(*item, "image"))
                icon = VoiceIcon::image(getName(*image));
            if (const std::string* name = core::Json::textAt(*item, "name")) title = *name;
        }
    } else if (kindOfFile_ == kLocalFile) {
        json voices = selectedPackVoices();
        cell->initsAndDataAndIsSave(row, voices, false);
        if (const json* item = elementAt(voices, row)) {
            if (const std::string* image = core::Json::textAt(*item, "image"))
                icon = ui::Image::imageWithContentsOfFile(*image);
            if (const std::string* name = core::Json::textAt(*item, "name")) title = *name;
        }
    } else if (kindOfFile_ == kMyFile) {
        cell->deleteBtn->setHidden(false);
        // Saved names go in as a JSON array of strings with isSave set, so the menu sends them as
        // recordings.
        cell->initsAndDataAndIsSave(row, json(saveFileArray_), true);
        if (row >= 0 && static_cast<size_t>(row) < saveFileArray_.size()) {
            const std::string& name = saveFileArray_[static_cast<size_t>(row)];
            title = SavedRecordingList::title(name);
            icon = ui::Image::imageNamed(SavedRecordingList::imageName(name));
        }
    }
    cell->iconImageView->setImage(icon);
    cell->titleLabel->setText(title);
    cell->titleLabel->setLineBreakMode(ui::LineBreakMode::WordWrap);

    std::weak_ptr<FunnySoundViewController> weak = self();
    // deleteSaveFile passes this row to the alert, and deleteConfirmed acts on it.
    cell->deleteBtn->setTag(row);
    cell->deleteBtn->addTarget(
        weak, "deleteSaveFile:",
        [weak](ui::Control& sender) {
            if (auto screen = weak.lock()) screen->deleteSaveFile(sender);
        },
        ui::ControlEvent::TouchUpInside);
    // Any state other than kIdle shows the pause image.
    const char* play = playState(row) == kIdle ? "playBtn.png" : "pasue.png";
    changesBtnBGAndNromalAndHight(*cell->playBtn, play, play);
    cell->playBtn->setTag(row);
    cell->playBtn->addTarget(
        weak, "playVoice:",
        [weak](ui::Control& sender) {
            if (auto screen = weak.lock()) screen->playVoice(sender);
        },
        ui::ControlEvent::TouchUpInside);
    cell->shareBtn->setTag(row);
    return cell;
}

// ---- Selecting a row

void FunnySoundViewController::updateContent(int n) {
    // selectList reads only the sender's tag, so a throwaway button carrying n selects row n just
    // as a tap would.
    auto button = ui::Button::withType(ui::ButtonType::Custom);
    button->setTag(n);
    selectList(*button);
}

void FunnySoundViewController::updateUseArray() {
    useArr_ = RecentVoices::load();
}

// A shown recent list is redrawn with its new order, so that each row plays,
// sends and deletes the voice it shows.
void FunnySoundViewController::recentListChanged() {
    updateUseArray();
    if (kindOfFile_ == kUseFile && contentTableView) contentTableView->reloadData();
}

void FunnySoundViewController::selectList(ui::Control& sender) {
    // The sound is stopped and the play states are cleared first, so no row shows pause after the
    // list changes.
    stopPlayer();
    resetPlayStates();
    const int r = sender.tag();
    if (r == 0) {
        kindOfFile_ = kUseFile;
        if (useArr_.empty())
            showNullButton("null_useFile", false);
        else
            nullBtn->setHidden(true);
    } else if (r == visiblePackCount() + 1) {
        kindOfFile_ = kMyFile;
        if (saveFileArray_.empty())
            showNullButton("null_mineFile", true);
        else
            nullBtn->setHidden(true);
    } else {
        kindOfFile_ = kLocalFile;
        nullBtn->setHidden(true);
    }
    numOfList_ = r;
    listTableView->reloadData();
    contentTableView->reloadData();
    // The content list returns to its top for the new row.
    contentTableView->scrollRectToVisible({0, 0, 1, 1}, true);
}

void FunnySoundViewController::showNullButton(const std::string& image, bool takesTouches) {
    nullBtn->setBackgroundImage(ui::Image::imageNamed(image));
    nullBtn->setUserInteractionEnabled(takesTouches);
    nullBtn->setHidden(false);
}

// ---- Playing

float FunnySoundViewController::playState(int row) const {
    // Rows from kPlayStates on have no slot: they read as idle, and setting them is ignored.
    return row >= 0 && static_cast<size_t>(row) < kPlayStates ? alpha_[static_cast<size_t>(row)] : kIdle;
}

void FunnySoundViewController::setPlayState(int row, float state) {
    if (row >= 0 && static_cast<size_t>(row) < kPlayStates) alpha_[static_cast<size_t>(row)] = state;
}

void FunnySoundViewController::resetPlayStates() {
    alpha_.fill(kIdle);
}

void FunnySoundViewController::stopPlayer() {
    if (audio_ && audio_->isPlaying()) audio_->stop();
}

void FunnySoundViewController::playVoice(ui::Control& sender) {
    const int t = sender.tag();
    // Stored before anything else so that the finish callback resets this row.
    numOfCont_ = t;
    stopPlayer();
    // A second tap on a playing row stops it and restores its play image without starting
    // anything.
    if (playState(t) != kIdle) {
        setPlayState(t, kIdle);
        if (auto* button = dynamic_cast<ui::Button*>(&sender))
            changesBtnBGAndNromalAndHight(*button, "playBtn.png", "playBtn.png");
        return;
    }
    // The row's sound; a row that is no longer in its list plays nothing.
    std::optional<std::string> sound;
    if (kindOfFile_ == kMyFile) {
        if (t >= 0 && static_cast<size_t>(t) < saveFileArray_.size())
            sound = saveFileArray_[static_cast<size_t>(t)];
    } else {
        // Recent and pack entries hold mp3 paths, and getName strips the localized prefix before
        // the path is played.
        json voices = kindOfFile_ == kUseFile ? useArr_ : selectedPackVoices();
        const json* item = elementAt(voices, t);
        if (const std::string* mp3 = item ? core::Json::textAt(*item, "mp3") : nullptr) sound = getName(*mp3);
    }
    if (!sound) return;
    // Only one row is marked as playing, and the reload redraws every row's button from these
    // states.
    resetPlayStates();
    setPlayState(t, kPlaying);
    contentTableView->reloadData();
    playMusic(*sound);
}

void FunnySoundViewController::playMusic(const std::string& name) {
    std::optional<std::string> path;
    // The kind decides how the name becomes a path: a saved file name through SavedRecordingList,
    // the intro name through the bundle, and anything else as the path itself.
    if (kindOfFile_ == kMyFile) {
        path = SavedRecordingList::pathOf(name);
    } else if (name == "temp.caf") {
        if (auto intro = core::Bundle::mainBundle().pathForResource("temp", "caf")) path = intro->string();
    } else {
        path = name;
    }
    // The file is read whole and played from memory.
    auto bytes = path ? core::Files::read(*path) : std::nullopt;
    // A sound that cannot be read gives an empty player, which plays nothing.
    audio_ =
        bytes ? media::AudioPlayer::createWithData(std::vector<uint8_t>(bytes->begin(), bytes->end()), *path)
              : media::AudioPlayer::create();
    // With the delegate set, the end of the sound reaches audioPlayerDidFinishPlayingSuccessfully.
    audio_->setDelegate(std::static_pointer_cast<media::AudioPlayerDelegate>(self()));
    audio_->prepareToPlay();
    audio_->play();
}

void FunnySoundViewController::audioPlayerDidFinishPlayingSuccessfully(media::AudioPlayer&, bool) {
    // numOfCont_ is the last row tapped, so that row goes back to idle.
    setPlayState(numOfCont_, kIdle);
    if (contentTableView) contentTableView->reloadData();
}

std::string FunnySoundViewController::getName(const std::string& text) {
    const std::string prefix = Localized::text("AllFilePath");
    // Example: with the prefix "P/" and the text "P/a.mp3", the first 2 characters are dropped,
    // giving "a.mp3"; text without the prefix is returned unchanged.
    if (prefix.empty() || text.find(prefix) == std::string::npos) return text;
    return StringUtil::dropCharacters(text, StringUtil::characterCount(prefix));
}

void FunnySoundViewController::changesBtnBGAndNromalAndHight(ui::Button& button, const std::string& normal,
                                                             const std::string& highlighted) {
    button.setBackgroundImage(ui::Image::imageNamed(normal), ui::ControlState::Normal);
    button.setBackgroundImage(ui::Image::imageNamed(highlighted), ui::ControlState::Highlighted);
}

// ---- Deleting

void FunnySoundViewController::deleteSaveFile(ui::Control& sender) {
    auto alert = ui::AlertView::make(Localized::text("温馨提示"), Localized::text("是否要删除！"),
                                     std::static_pointer_cast<ui::AlertViewDelegate>(self()),
                                     Localized::text("确定"), {Localized::text("取消")});
    // The row travels in the alert's tag to alertViewClickedButtonAtIndex.
    alert->setTag(sender.tag());
    alert->show();
}

void FunnySoundViewController::alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) {
    // Only button 0 confirms the deletion; any other button does nothing.
    if (buttonIndex == 0) deleteConfirmed(alert.tag());
}

void FunnySoundViewController::deleteConfirmed(int t) {
    const auto done = [] {
        ui::ToastView::showTypedToast(Localized::text(" 删除成功！"), ui::ToastType::Warning);
    };
    if (kindOfFile_ == kUseFile) {
        // removeAt reports whether the row existed, so a stale row neither refreshes the list nor
        // shows the toast.
        if (t >= 0 && RecentVoices::removeAt(static_cast<size_t>(t))) {
            updateUseArray();
            done();
        }
    } else if (kindOfFile_ == kMyFile) {
        // Only a listed saved recording is deleted, and only inside SaveRecorders.
        if (t < 0 || static_cast<size_t>(t) >= saveFileArray_.size() ||
            !SavedRecordingList::remove(saveFileArray_[static_cast<size_t>(t)])) {
            updateContent(numOfList_);
            return;
        }
        done();
        // The local copy loses the same entry as the removed file, so row numbers keep matching
        // what the list shows.
        saveFileArray_.erase(saveFileArray_.begin() + t);
    }
    listTableView->reloadData();
    contentTableView->reloadData();
    // Selecting the current row again refreshes the empty-list button, for example showing it once
    // the last saved recording is deleted.
    updateContent(numOfList_);
}

// ---- Banner and navigation

void FunnySoundViewController::bannerDidReceiveAd(ui::View&) {
    // The layout changes only on the first ad, and only while every view it moves exists.
    if (!isFirstLauch_ || !adView_ || !listTableView || !contentTableView || !nullBtn) return;
    adView_->setHidden(false);
    ui::View::beginAnimations("ad");
    ui::View::setAnimationDuration(0.5);
    // The lists move below the 50-point banner and lose 50 in height; the y differs by 20 between
    // systems, matching the shift changeWithEveryiOS makes.
    placeLists(isiOS7_ ? 114 : 94, heightOfTableview_ - 50);
    adView_->setAlpha(1.0);
    centerNullButton(50);
    ui::View::commitAnimations();
    isFirstLauch_ = false;
    // The insets are worked out again because the lists moved relative to the video button.
    keepListsClearOfOverlays();
}

// The screen's own close button closes the banner, not the service.
bool FunnySoundViewController::bannerShouldHandleClose(ui::View&) {
    return false;
}

std::shared_ptr<ui::ViewController> FunnySoundViewController::presentingViewControllerForAd() {
    return shared_from_this();
}

void FunnySoundViewController::hideAdView() {
    if (adviewCloseButton) adviewCloseButton->removeFromSuperview();
    ui::View::beginAnimations("ads");
    ui::View::setAnimationDuration(0.5);
    // The lists return to the position and height they had without the banner.
    placeLists(isiOS7_ ? 64 : 44, heightOfTableview_);
    centerNullButton(0);
    ui::View::commitAnimations();
}

void FunnySoundViewController::addADViewCloseButton() {
    AdCloseButton::show(adviewCloseButton);
}

void FunnySoundViewController::placeLists(double y, double height) {
    for (auto& table : {listTableView, contentTableView})
        setFrameY(*table, y, height);
}

void FunnySoundViewController::centerNullButton(double dy) {
    const ui::Rect list = contentTableView->frame();
    // dy moves the button down along with the lists while the banner is shown.
    nullBtn->setCenter({list.width() / 2 + 78, list.height() / 2 + 44 + dy});
}

void FunnySoundViewController::goBackAction() {
    // The sound is stopped before either navigation so that it does not go on playing after the
    // screen is left.
    stopPlayer();
    ScreenFlip::backToRoot(*this);
}

void FunnySoundViewController::turnToChangeView() {
    stopPlayer();
    ScreenFlip::flipTo(*this, "fromLeft", [] { return MainViewController::create(); });
}
