#include "app/MainViewController.h"
#include "app/SavedRecordingList.h"
#include "app/VoiceIcon.h"
#include "platform/core/Bundle.h"
#include "platform/core/Paths.h"
#include "platform/render/Renderer.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Screen.h"
#include "tests/library/LibraryFixture.h"
#include "tests/support/ScreenshotFolder.h"

#include <thread>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// The seven pack titles in install order; when every pack is complete, left row n shows pack n.
const std::vector<std::string> kPackNames{"爆笑音效", "动物世界", "卡通配音", "整蛊专用",
                                          "游戏音效", "生活百态", "节日欢乐"};

// The left list when `packs` packs are listed: the fixed recent row comes first and the fixed
// saved row last. For example, expectedRows(4) has six rows, so the saved recordings sit at row 5,
// and with five packs they sit at row 6, matching the selectRow indices used below.
std::vector<std::string> expectedRows(int packs) {
    std::vector<std::string> rows{"常用音效"};
    rows.insert(rows.end(), kPackNames.begin(), kPackNames.begin() + packs);
    rows.push_back("我的录音");
    return rows;
}

TEST_F(LibraryTest, RowsFollowTheUnlockCounter) {
    struct Case {
        int64_t counter;
        int packs;
        std::string videoTitle;
    };
    // In these cases the counter lets four packs plus the counter show, capped at seven: 0 gives
    // 4, 3 gives 7 and 9 still gives 7. The video button's title switches once all seven packs are
    // listed.
    for (const Case& c : {Case{0, 4, "更多音效"}, Case{3, 7, "支持我们"}, Case{9, 7, "支持我们"}}) {
        SCOPED_TRACE(c.counter);
        auto screen = open(c.counter);
        EXPECT_EQ(leftTitles(*screen), expectedRows(c.packs));
        EXPECT_EQ(videoTitles().back(), c.videoTitle);
        // The first pack is selected at load and its row drawn selected.
        EXPECT_EQ(screen->kindOfFile(), "localFile");
        EXPECT_EQ(screen->numOfList(), 1);
        auto first =
            std::dynamic_pointer_cast<FunnyLIstCell>(screen->listTableView->cellForRowAtIndexPath({0, 1}));
        // Row 1's frame image and black title show that it is drawn as selected.
        EXPECT_EQ(first->listFrameImageView->image()->name(), "left_select");
        EXPECT_EQ(first->listTitleText->textColor(), ui::Color::black());
        // The right list has one row per voice in pack 1's index.
        EXPECT_EQ(screen->contentTableView->numberOfRowsInSection(0), static_cast<int>(packVoices(1).size()));
        close();
    }
    // The video button is attached to the key window each time, and moved once per process.
    EXPECT_EQ(video.count("changeAdTouchPosition {\"x\":0.10000000149011612,\"y\":0.8999999761581421}"), 1u);
    // The move above is logged as the floats 0.1 and 0.9 widened to double, which gives the long
    // digits. This loop checks that every show call received the key window as its view.
    auto calls = video.calls();
    for (size_t i = 0; i < calls.size(); ++i) {
        if (calls[i].rfind("showVideoAdBtnWithViewWithCompletionHandler", 0) != 0) continue;
        auto args = video.argsOf(i);
        auto* view = std::any_cast<std::shared_ptr<ui::View>>(&args.at(0).block);
        ASSERT_TRUE(view);
        EXPECT_EQ(*view, window);
    }
    // Three opens produce three show calls, each logged with its two block arguments.
    EXPECT_EQ(video.count("showVideoAdBtnWithViewWithCompletionHandler <block> <block>"), 3u);
}

TEST_F(LibraryTest, AnEmptyIndexListsOnlyTheRecentVoicesAndTheSavedRecordings) {
    // An index of "[]" installs no packs, so only the two fixed rows show. The screen falls back
    // to the empty saved list with its tappable picture, and the title is the same one shown when
    // all seven packs are listed.
    ASSERT_TRUE(core::Files::writeAtomic(store->getIndexFilePath(), "[]"));
    auto screen = open(0);
    EXPECT_EQ(leftTitles(*screen), expectedRows(0));
    EXPECT_EQ(screen->kindOfFile(), "myFile");
    EXPECT_FALSE(screen->nullBtn->isHidden());
    EXPECT_EQ(backgroundName(screen->nullBtn), "null_mineFile");
    EXPECT_TRUE(screen->nullBtn->isUserInteractionEnabled());
    EXPECT_EQ(videoTitles().back(), "支持我们");
}

// A pack whose folder is not complete is not listed and leaves no gap: the
// packs after it move up a row, and the counter allows that many complete packs.
TEST_F(LibraryTest, OnlyCompletePacksAreListedWithoutGaps) {
    // Removing pack folder "3" leaves the third pack incomplete; `complete` holds the other six
    // names in order.
    fs::remove_all(FileManagerInstance::dataFolderPath() / "3");
    std::vector<std::string> complete = kPackNames;
    complete.erase(complete.begin() + 2);
    for (int64_t counter : {0, 3}) {
        SCOPED_TRACE(counter);
        auto screen = open(counter);
        std::vector<std::string> rows{"常用音效"};
        // Counter 0 allows four of the complete packs. Counter 3 would allow seven, but only six
        // are complete, so six rows show.
        rows.insert(rows.end(), complete.begin(), complete.begin() + (counter == 0 ? 4 : 6));
        rows.push_back("我的录音");
        EXPECT_EQ(leftTitles(*screen), rows);
        close();
    }
    auto screen = open(3);
    // With pack 3 gone, the rows shift: row 3 shows pack 4 and row 6 shows pack 7. The voices must
    // therefore come from the pack number, not the row number.
    for (auto [row, pack] : {std::pair{3, 4}, std::pair{6, 7}}) {
        SCOPED_TRACE(row);
        selectRow(*screen, row);
        EXPECT_EQ(screen->kindOfFile(), "localFile");
        const json voices = packVoices(pack);
        ASSERT_FALSE(voices.empty());
        EXPECT_EQ(screen->contentTableView->numberOfRowsInSection(0), static_cast<int>(voices.size()));
        EXPECT_EQ(contentCell(*screen, 0)->titleLabel->text(), voices[0]["name"]);
    }
}

TEST_F(LibraryTest, UnlockCompletionTable) {
    struct Case {
        int state;
        bool success;
        int64_t before;
        bool screenGone;
        int64_t after;
        bool alert;
        bool title;
    };
    // Each case gives the state, the success flag, the counter before, whether the screen is
    // closed first, the counter after, whether an alert shows and whether a new title is set. Only
    // state 1 with success raises the counter by one. In these cases an alert follows a new
    // counter of 1 or 2, and a title follows 3 or more: 2→3 sets the title with no alert, and 5→6
    // does the same.
    const std::vector<Case> cases{
        {1, true, 1, false, 2, true, false},   {1, true, 2, false, 3, false, true},
        {0, false, 1, false, 1, false, false}, {1, false, 1, false, 1, false, false},
        {0, true, 1, false, 1, false, false},  {1, true, 5, false, 6, false, true},
        {1, true, 0, true, 1, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.state << " " << c.success << " at " << c.before << (c.screenGone ? " gone" : ""));
        // The weak pointer shows whether the screen outlives close(); the inner block drops the
        // test's own strong reference.
        std::weak_ptr<FunnySoundViewController> weak;
        TolvekSDKVideoCompletion completion;
        {
            auto screen = open(c.before);
            weak = screen;
            completion = lastVideoCompletion();
            ASSERT_TRUE(completion);
        }
        // In the last case the screen is gone, yet the counter must still rise and the alert still
        // show, so the unlock must not depend on the screen being alive.
        if (c.screenGone) close();
        EXPECT_EQ(weak.expired(), c.screenGone);
        // Titles are counted beforehand, so the check below can see whether exactly one new title
        // was set.
        size_t titles = videoTitles().size();
        // The video module may call from any thread; the work waits for the main queue.
        std::thread([&] { completion(c.state, c.success); }).join();
        // Just after the thread returns, the counter is unchanged, because the update runs only
        // when advance() runs the main queue.
        EXPECT_EQ(VideoUnlockCounter::value(), c.before);
        advance(0.1);

        EXPECT_EQ(VideoUnlockCounter::value(), c.after);
        auto alerts = ui::AlertView::visibleAlerts();
        ASSERT_EQ(alerts.size(), c.alert ? 1u : 0u);
        if (c.alert) {
            EXPECT_EQ(alerts[0]->title(), "解锁成功");
            EXPECT_EQ(alerts[0]->message(), "成功解锁一个新系列!");
            EXPECT_EQ(alerts[0]->numberOfButtons(), 1);
            EXPECT_EQ(alerts[0]->buttonTitleAtIndex(0), "确定");
            // The alert is dismissed so that the next case starts with none visible.
            alerts[0]->clickButtonAtIndex(0);
        }
        EXPECT_EQ(videoTitles().size(), titles + (c.title ? 1 : 0));
        if (c.title) {
            EXPECT_EQ(videoTitles().back(), "支持我们");
        }
        if (auto screen = weak.lock()) {
            // The left list is redrawn with the packs now usable.
            EXPECT_EQ(leftTitles(*screen), expectedRows(static_cast<int>(std::min<int64_t>(c.after + 4, 7))));
            close();
        }
    }
}

// An unlock while the saved recordings are shown moves their row down by
// one; the highlight follows it.
TEST_F(LibraryTest, AnUnlockKeepsTheSavedRecordingsRowHighlighted) {
    // Counter 1 lists five packs, which puts the saved recordings at row 6.
    auto screen = open(1);
    selectRow(*screen, 6); // "我的录音" after five packs
    ASSERT_EQ(screen->kindOfFile(), "myFile");
    auto completion = lastVideoCompletion();
    ASSERT_TRUE(completion);
    // The unlock inserts a sixth pack row above the saved recordings.
    completion(1, true);
    advance(0.1);
    auto alerts = ui::AlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    alerts[0]->clickButtonAtIndex(0);
    // numOfList follows the shown list to its new row 7; staying at 6 would now point at a pack.
    EXPECT_EQ(screen->numOfList(), 7);
    EXPECT_EQ(screen->kindOfFile(), "myFile");
    auto row = std::dynamic_pointer_cast<FunnyLIstCell>(screen->listTableView->cellForRowAtIndexPath({0, 7}));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->listTitleText->text(), "我的录音");
    EXPECT_EQ(row->listFrameImageView->image()->name(), "left_select");
}

TEST_F(LibraryTest, PlayButtonsToggleAndOneRowPlaysAtATime) {
    auto screen = open();
    const json voices = packVoices(1);
    auto cell0 = contentCell(*screen, 0);
    ASSERT_TRUE(cell0);
    // "playBtn.png" is the idle button; "pasue.png" is the playing one.
    EXPECT_EQ(backgroundName(cell0->playBtn), "playBtn.png");
    media::AudioPlayer::clearPlayLog();

    ASSERT_TRUE(driver.tap(cell0->playBtn));
    // A playState of 0.9 marks a playing row and 1.0 an idle one.
    EXPECT_FLOAT_EQ(screen->playState(0), 0.9f);
    EXPECT_EQ(backgroundName(contentCell(*screen, 0)->playBtn), "pasue.png");
    EXPECT_TRUE(screen->audio()->isPlaying());
    EXPECT_EQ(screen->audio()->label(), voices[0]["mp3"]);
    EXPECT_GT(screen->audio()->duration(), 0.1);

    // The playing row's button stops it.
    ASSERT_TRUE(driver.tap(contentCell(*screen, 0)->playBtn));
    EXPECT_FALSE(screen->audio()->isPlaying());
    EXPECT_FLOAT_EQ(screen->playState(0), 1.0f);
    EXPECT_EQ(backgroundName(contentCell(*screen, 0)->playBtn), "playBtn.png");

    // Another row's button stops the first and plays the second.
    ASSERT_TRUE(driver.tap(contentCell(*screen, 0)->playBtn));
    ASSERT_TRUE(driver.tap(contentCell(*screen, 1)->playBtn));
    EXPECT_FLOAT_EQ(screen->playState(0), 1.0f);
    EXPECT_FLOAT_EQ(screen->playState(1), 0.9f);
    EXPECT_EQ(screen->audio()->label(), voices[1]["mp3"]);
    auto log = media::AudioPlayer::playLog();
    // Three starts are logged: row 0, row 0 again, then row 1. Stopping adds no entry, so row 1's
    // file is last.
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[2].label, voices[1]["mp3"]);

    // Played to its end, the row is idle again and redrawn.
    advance(screen->audio()->duration() + 0.1);
    // When the sound ends, the row goes back to 1.0 and its button is redrawn idle.
    EXPECT_FLOAT_EQ(screen->playState(1), 1.0f);
    EXPECT_EQ(backgroundName(contentCell(*screen, 1)->playBtn), "playBtn.png");
    // numOfCont still holds the last row played.
    EXPECT_EQ(screen->numOfCont(), 1);

    // Selecting a row stops the sound and clears the states.
    ASSERT_TRUE(driver.tap(contentCell(*screen, 2)->playBtn));
    // Selecting the second pack in the left list stops row 2's sound, and its state returns to
    // idle.
    selectRow(*screen, 2);
    EXPECT_FALSE(screen->audio()->isPlaying());
    EXPECT_FLOAT_EQ(screen->playState(2), 1.0f);
}

// The list is redrawn when a voice ends. A send menu open on a row stays
// open through that redraw; a row showing another voice closes it.
TEST_F(LibraryTest, ASendMenuStaysOpenWhileItsRowIsRedrawn) {
    auto screen = open();
    auto cell = contentCell(*screen, 0);
    ASSERT_TRUE(driver.tap(cell->playBtn));
    ASSERT_TRUE(driver.tap(cell->shareBtn));
    advance(0.5);
    auto menu = cell->alradiaMenu();
    ASSERT_TRUE(menu && menu->isOpen());
    // The voice ends while the menu is open, which triggers the list redraw.
    advance(screen->audio()->duration() + 0.1);
    EXPECT_EQ(backgroundName(contentCell(*screen, 0)->playBtn), "playBtn.png");
    // The same menu object is still attached to row 0 after the redraw.
    EXPECT_TRUE(contentCell(*screen, 0)->alradiaMenu() == menu);
    ASSERT_TRUE(menu->isOpen());
    // Item 1 is a WeChat chat; item 0 is QQ and item 2 is Moments, as the other tests use them.
    ASSERT_TRUE(driver.tap(menu->itemButtons()[1]));
    // The sending HUD goes away once the upload is done and the message has been handed over.
    ASSERT_TRUE(runUntil([this] { return !hudShown(); }));
    ASSERT_EQ(wechatOutbox().size(), 1u);
    advance(1.0); // WeChat answers: sent
    ASSERT_EQ(RecentVoices::load().size(), 1u);
    // The "sent" answer puts row 0's voice at the head of the recent list.
    EXPECT_EQ(RecentVoices::load()[0]["name"], packVoices(1)[0]["name"]);

    ASSERT_TRUE(driver.tap(contentCell(*screen, 0)->shareBtn));
    advance(0.5);
    menu = contentCell(*screen, 0)->alradiaMenu();
    ASSERT_TRUE(menu->isOpen());
    // Selecting another pack makes row 0 show a different voice, which closes the menu.
    selectRow(*screen, 2);
    EXPECT_FALSE(menu->isOpen());
}

TEST_F(LibraryTest, EmptyListsShowTheirPictures) {
    auto screen = open();
    // Row 0 is the recent list, empty here: its picture shows but takes no touch.
    selectRow(*screen, 0);
    EXPECT_EQ(screen->kindOfFile(), "useFile");
    EXPECT_FALSE(screen->nullBtn->isHidden());
    EXPECT_EQ(backgroundName(screen->nullBtn), "null_useFile");
    EXPECT_FALSE(screen->nullBtn->isUserInteractionEnabled());

    // With counter 0 there are four packs, so the saved recordings are at row 5.
    selectRow(*screen, 5);
    EXPECT_EQ(screen->kindOfFile(), "myFile");
    EXPECT_EQ(backgroundName(screen->nullBtn), "null_mineFile");
    EXPECT_TRUE(screen->nullBtn->isUserInteractionEnabled());
    // A touch on it opens the recorder.
    ASSERT_TRUE(driver.tap(screen->nullBtn));
    advance(1);
    // The recorder is pushed on top and then popped to get back.
    EXPECT_TRUE(std::dynamic_pointer_cast<MainViewController>(nav->topViewController()));
    nav->popViewControllerAnimated(false);
    advance(0.5);

    selectRow(*screen, 1);
    // A pack with voices hides the empty-list picture.
    EXPECT_TRUE(screen->nullBtn->isHidden());
}

TEST_F(LibraryTest, DeletesARecentVoiceAndASavedRecordingAfterConfirming) {
    const json voices = packVoices(2);
    // Each putFirst puts the voice at the head, so the list is [voices[1], voices[0]] and row 1
    // shows voices[0].
    RecentVoices::putFirst(voices[0]);
    RecentVoices::putFirst(voices[1]);
    writeSaved("2015-06-01-10-00-0003.mp3");
    writeSaved("2015-06-02-10-00-0009.mp3");
    auto screen = open();

    selectRow(*screen, 0);
    ASSERT_EQ(screen->contentTableView->numberOfRowsInSection(0), 2);
    auto cell = contentCell(*screen, 1);
    EXPECT_FALSE(cell->deleteBtn->isHidden());
    EXPECT_EQ(cell->titleLabel->text(), voices[0]["name"]);
    EXPECT_TRUE(cell->iconImageView->image()); // read from the pack folder
    ASSERT_TRUE(driver.tap(cell->deleteBtn));
    auto alert = driver.topAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "温馨提示");
    EXPECT_EQ(alert->message(), "是否要删除！");
    // Button 0 confirms and button 1 cancels; cancelling leaves both entries.
    EXPECT_EQ(alert->buttonTitleAtIndex(0), "确定");
    EXPECT_EQ(alert->buttonTitleAtIndex(1), "取消");
    ASSERT_TRUE(driver.pressAlertButton("取消"));
    EXPECT_EQ(RecentVoices::load().size(), 2u);

    ASSERT_TRUE(driver.tap(contentCell(*screen, 1)->deleteBtn));
    ASSERT_TRUE(driver.pressAlertButton("确定"));
    // Only the confirmed row's voice is removed, and the screen's copy in useArr matches the
    // stored list.
    EXPECT_EQ(RecentVoices::load(), json::array({voices[1]}));
    EXPECT_EQ(screen->useArr(), RecentVoices::load());
    EXPECT_EQ(screen->contentTableView->numberOfRowsInSection(0), 1);
    ASSERT_EQ(ui::ToastView::log().size(), 1u);
    // The toast text starts with a space and is matched exactly.
    EXPECT_EQ(ui::ToastView::log()[0].text, " 删除成功！");
    EXPECT_EQ(ui::ToastView::log()[0].type, ui::ToastType::Warning);

    // Saved recordings: newest first; the first row's file is deleted.
    selectRow(*screen, 5);
    EXPECT_EQ(screen->saveFileArray(),
              (std::vector<std::string>{"2015-06-02-10-00-0009.mp3", "2015-06-01-10-00-0003.mp3"}));
    // The title is the first ten characters of the file name, and the icon is preset 9, taken from
    // the "0009" part.
    EXPECT_EQ(contentCell(*screen, 0)->titleLabel->text(), "2015-06-02");
    EXPECT_EQ(contentCell(*screen, 0)->iconImageView->image()->name(), "index_expression_9");
    ASSERT_TRUE(driver.tap(contentCell(*screen, 0)->deleteBtn));
    ASSERT_TRUE(driver.pressAlertButton("确定"));
    // Only the first row's file is removed.
    EXPECT_FALSE(fs::exists(SavedRecording::folder() / "2015-06-02-10-00-0009.mp3"));
    EXPECT_TRUE(fs::exists(SavedRecording::folder() / "2015-06-01-10-00-0003.mp3"));
    EXPECT_EQ(screen->saveFileArray(), (std::vector<std::string>{"2015-06-01-10-00-0003.mp3"}));
    EXPECT_EQ(toasts().size(), 2u);

    // A file already gone: no toast, the list is only refreshed.
    fs::remove(SavedRecording::folder() / "2015-06-01-10-00-0003.mp3");
    // Deleting a file that is already gone from disk shows no toast and keeps the saved list
    // shown.
    ASSERT_TRUE(driver.tap(contentCell(*screen, 0)->deleteBtn));
    ASSERT_TRUE(driver.pressAlertButton("确定"));
    EXPECT_EQ(toasts().size(), 2u);
    EXPECT_EQ(screen->kindOfFile(), "myFile");
}

// A confirmation that arrives for a row past the list's end, or while a pack
// is shown, deletes nothing.
TEST_F(LibraryTest, ADeleteConfirmationOutsideTheListsDeletesNothing) {
    RecentVoices::putFirst(packVoices(1)[0]);
    writeSaved("2015-06-01-10-00-0003.mp3");
    auto screen = open();
    // Builds an alert tagged with a row and passes button 0 (confirm) straight to the screen's
    // delegate method, without any delete button being tapped.
    auto confirm = [&](int row) {
        auto alert = ui::AlertView::make("", "", {}, std::string("确定"));
        alert->setTag(row);
        screen->alertViewClickedButtonAtIndex(*alert, 0);
    };
    // Tag 0 arrives while a pack is shown.
    confirm(0); // a pack is shown: its voices are never deleted
    selectRow(*screen, 0);
    // The recent list has one entry, so row 1 is past its end and -1 is before its start.
    confirm(1);
    confirm(-1);
    selectRow(*screen, 5);
    // There is one saved file, so row 1 is past its end.
    confirm(1);
    EXPECT_EQ(RecentVoices::load().size(), 1u);
    EXPECT_TRUE(fs::exists(SavedRecording::folder() / "2015-06-01-10-00-0003.mp3"));
    // The pack voice's mp3 is still on disk.
    EXPECT_TRUE(fs::exists(packVoices(1)[0]["mp3"].get<std::string>()));
    EXPECT_TRUE(toasts().empty());
}

TEST_F(LibraryTest, SendingUploadsTheVoiceThenSendsTheReturnedLink) {
    const json voices = packVoices(1);
    RecentVoices::putFirst(packVoices(4)[2]);
    writeSaved("2015-06-01-10-00-0003.mp3");
    auto screen = open();

    // Each case gives the left row, the content row, the menu item (1 QQ, 2 WeChat chat, 3
    // Moments), the file that must be uploaded and the image that must go with the message.
    struct Case {
        int row;     // left-list row
        int content; // content row
        int index;   // radial item
        std::string file;
        std::string image;
    };
    const std::string packMp3 = voices[1]["mp3"];
    const std::string recentMp3 = packVoices(4)[2]["mp3"];
    // The recent list is then [pack voice, recent voice].
    // A pack or recent voice carries its pack's icon; a saved recording its preset's.
    const std::vector<Case> cases{
        {1, 1, 2, packMp3, voices[1]["image"]},
        {0, 1, 1, recentMp3, packVoices(4)[2]["image"]},
        {5, 0, 3, (SavedRecording::folder() / "2015-06-01-10-00-0003.mp3").string(), "index_expression_3"},
    };
    // n counts uploads: case n must produce upload n+1, and storedUrl(n, name) is the link the
    // messenger must carry.
    for (size_t n = 0; n < cases.size(); ++n) {
        const Case& c = cases[n];
        SCOPED_TRACE(c.file);
        selectRow(*screen, c.row);
        auto cell = contentCell(*screen, c.content);
        ASSERT_TRUE(driver.tap(cell->shareBtn));
        advance(0.5);
        auto menu = cell->alradiaMenu();
        ASSERT_TRUE(menu->isOpen());
        ASSERT_EQ(menu->itemButtons().size(), 3u);
        EXPECT_EQ(menu->itemButtons()[0]->imageForState(ui::ControlState::Normal)->name(), "QQ01");
        // The case item is 1-based, so index c.index - 1 is tapped.
        ASSERT_TRUE(driver.tap(menu->itemButtons()[size_t(c.index - 1)]));
        // During the upload, a HUD inside the tapped cell shows the sending label.
        EXPECT_EQ(ui::ActivityHud::activityIn(cell->contentView())->label(), "正在发送...");
        ASSERT_TRUE(runUntil([this] { return !hudShown(); }));

        auto uploads = server.uploads();
        ASSERT_EQ(uploads.size(), n + 1);
        EXPECT_EQ(server.problems().back(), "");
        const std::string name = fs::path(c.file).filename();
        // The upload's first part carries the file's name and its exact bytes.
        EXPECT_EQ(uploads.back().parts.at(0).fileName, name);
        const std::string bytes = core::Files::read(c.file).value_or("?");
        EXPECT_EQ(uploads.back().parts.at(0).content.size(), bytes.size());
        EXPECT_TRUE(uploads.back().parts.at(0).content == bytes);
        const std::string url = server.storedUrl(n, name);
        if (c.index == 1) {
            auto sent = qqOutbox();
            ASSERT_FALSE(sent.empty());
            EXPECT_EQ(sent.back()["url"], url);
            // QQ gets the link and a preview image whose byte count equals the size of the case's
            // image file.
            EXPECT_EQ(sent.back()["previewImage"]["bytes"], core::Files::read(c.image).value_or("").size());
        } else {
            auto sent = wechatOutbox();
            ASSERT_FALSE(sent.empty());
            // WeChat uses scene 0 for chat (item 2) and 1 for Moments (item 3). Both music URLs
            // are the uploaded link, and the thumbnail is named by the case image.
            EXPECT_EQ(sent.back()["scene"], c.index == 2 ? 0 : 1);
            EXPECT_EQ(sent.back()["musicUrl"], url);
            EXPECT_EQ(sent.back()["musicDataUrl"], url);
            EXPECT_EQ(sent.back()["thumbnail"]["name"], c.image);
        }
    }
    // Pack and recent voices went to the head of the recent list; saved recordings do not.
    json recent = RecentVoices::load();
    ASSERT_EQ(recent.size(), 2u);
    // The second case moved the recent voice ahead of the pack voice; the saved recording added
    // nothing.
    EXPECT_EQ(recent[0]["mp3"], recentMp3);
    EXPECT_EQ(recent[1]["mp3"], packMp3);
    EXPECT_EQ(screen->useArr(), recent);
}

// A voice sent from the shown recent list moves to its head; the list is
// redrawn so that each row still deletes the voice it shows.
TEST_F(LibraryTest, SendingFromTheRecentListRedrawsIt) {
    const json a = packVoices(1)[0], b = packVoices(2)[0];
    RecentVoices::putFirst(b);
    // The list is [a, b], so row 1 shows b.
    RecentVoices::putFirst(a);
    auto screen = open();
    selectRow(*screen, 0);
    auto cell = contentCell(*screen, 1);
    EXPECT_EQ(cell->titleLabel->text(), b["name"]);
    ASSERT_TRUE(driver.tap(cell->shareBtn));
    advance(0.5);
    ASSERT_TRUE(driver.tap(cell->alradiaMenu()->itemButtons()[1]));
    ASSERT_TRUE(runUntil([this] { return !hudShown(); }));
    ASSERT_EQ(wechatOutbox().size(), 1u);
    advance(1.0); // WeChat answers: sent

    // After the answer, b heads the list. Deleting row 0 removes b, not a, which shows the rows
    // were redrawn with the list.
    EXPECT_EQ(contentCell(*screen, 0)->titleLabel->text(), b["name"]);
    ASSERT_TRUE(driver.tap(contentCell(*screen, 0)->deleteBtn));
    ASSERT_TRUE(driver.pressAlertButton("确定"));
    EXPECT_EQ(RecentVoices::load(), json::array({a}));
}

// A voice whose message does not go out (the file server refuses it, WeChat
// is missing) is sent to nobody and stays out of the recent list.
TEST_F(LibraryTest, AVoiceNotSentStaysOutOfTheRecentList) {
    auto screen = open();
    for (bool refused : {true, false}) {
        SCOPED_TRACE(refused ? "refused upload" : "WeChat missing");
        ui::ToastView::clearLog();
        // Refused: the server answers with a DENIED message and WeChat is installed. Not refused:
        // the server replies normally but WeChat is missing. Either way the file is uploaded, yet
        // nothing reaches the outbox.
        server.script(refused ? std::optional(standins::ScriptedReply::json("{\"message\":\"DENIED\"}"))
                              : std::nullopt);
        wechat().setInstalled(refused);
        auto cell = contentCell(*screen, 0);
        ASSERT_TRUE(driver.tap(cell->shareBtn));
        advance(0.5);
        ASSERT_TRUE(cell->alradiaMenu()->isOpen());
        const size_t uploads = server.uploads().size();
        ASSERT_TRUE(driver.tap(cell->alradiaMenu()->itemButtons()[1]));
        ASSERT_TRUE(runUntil([this] { return !hudShown(); }));
        EXPECT_EQ(server.uploads().size(), uploads + 1);
        EXPECT_TRUE(wechatOutbox().empty());
        if (refused) {
            // The refusal shows exactly one toast.
            EXPECT_EQ(toasts(), std::vector<std::string>{"网络不给力，请稍后再试"});
        } else {
            // Missing WeChat shows an alert, and its first button dismisses it.
            ASSERT_TRUE(topAlert());
            ASSERT_TRUE(driver.pressAlertButton(topAlert()->buttonTitleAtIndex(0)));
        }
        // The failed send leaves both the stored recent list and the screen's copy empty.
        EXPECT_EQ(RecentVoices::load(), json::array());
        EXPECT_EQ(screen->useArr(), json::array());
    }
}

// A voice heads the recent list only once its messenger answers that it was
// sent: a cancelled send, a failed one and an answer that is no code of the
// messenger's leave the list as it was.
TEST_F(LibraryTest, AVoiceJoinsTheRecentListOnlyWhenTheMessengerAnswersSent) {
    auto screen = open();
    struct Case {
        const char* why;
        size_t item; // 0 QQ, 1 WeChat chat, 2 WeChat Moments
        int weChatCode;
        const char* qqResult;
        bool joins;
    } cases[] = {
        {"WeChat cancelled", 1, -2, "", false}, {"WeChat failed", 2, -1, "", false},
        {"QQ cancelled", 0, 0, "-4", false},    {"QQ answer no number", 0, 0, "abc", false},
        {"QQ failed", 0, 0, "7", false},        {"WeChat sent", 1, 0, "", true},
        {"QQ sent", 0, 0, "0", true},
    };
    // WeChat codes -2 and -1 leave the list as it was, and 0 joins. QQ answers "-4", "7" and the
    // non-number "abc" leave it as it was, and "0" joins.
    for (size_t row = 0; row < std::size(cases); ++row) {
        const auto& c = cases[row];
        SCOPED_TRACE(c.why);
        wechat().setResultCode(c.weChatCode);
        qq().setResult(c.qqResult);
        const json before = RecentVoices::load();
        // row % voice count picks a different row per case, so a joining voice can be told apart.
        const size_t voice = row % packVoices(1).size();
        auto cell = contentCell(*screen, int(voice));
        ASSERT_TRUE(cell);
        ASSERT_TRUE(driver.tap(cell->shareBtn));
        advance(0.5);
        ASSERT_TRUE(cell->alradiaMenu()->isOpen());
        const size_t handed = wechat().sentMessages().size() + qq().sentMessages().size();
        const size_t sent = wechatOutbox().size() + qqOutbox().size();
        ASSERT_TRUE(driver.tap(cell->alradiaMenu()->itemButtons()[c.item]));
        ASSERT_TRUE(runUntil([this] { return !hudShown(); }));
        // Handed to the messenger, not yet answered.
        EXPECT_EQ(wechat().sentMessages().size() + qq().sentMessages().size(), handed + 1);
        EXPECT_EQ(RecentVoices::load(), before);
        // One second lets the messenger answer.
        advance(1.0);
        // Only a message answered as sent reached the outbox.
        EXPECT_EQ(wechatOutbox().size() + qqOutbox().size(), sent + (c.joins ? 1 : 0));
        const json after = RecentVoices::load();
        if (c.joins) {
            ASSERT_EQ(after.size(), before.size() + 1);
            EXPECT_EQ(after[0]["name"], packVoices(1)[voice]["name"]);
        } else {
            EXPECT_EQ(after, before);
        }
        EXPECT_EQ(screen->useArr(), after);
    }
}

// Two sends whose answers are still to come: each answer settles its own
// send, in the order they were made.
TEST_F(LibraryTest, OverlappingSendsAreEachSettledByTheirOwnAnswer) {
    auto screen = open();
    // Row 0 gets WeChat's -2 (cancelled) and row 1 gets 0 (sent).
    const std::pair<int, int> sends[] = {{0, -2}, {1, 0}}; // row, WeChat's answer
    for (const auto& [row, code] : sends) {
        wechat().setResultCode(code);
        auto cell = contentCell(*screen, row);
        ASSERT_TRUE(driver.tap(cell->shareBtn));
        advance(0.1);
        ASSERT_TRUE(driver.tap(cell->alradiaMenu()->itemButtons()[1]));
        ASSERT_TRUE(runUntil([this] { return !hudShown(); }));
    }
    EXPECT_EQ(wechat().sentMessages().size(), 2u);
    // Neither send has been answered yet.
    EXPECT_EQ(RecentVoices::load(), json::array());
    advance(1.0);
    EXPECT_EQ(wechatOutbox().size(), 1u);
    ASSERT_EQ(RecentVoices::load().size(), 1u);
    // Only row 1's voice joins; row 0's cancel does not remove or block it.
    EXPECT_EQ(RecentVoices::load()[0]["name"], packVoices(1)[1]["name"]);
}

// Rows past the play-state table count as idle, and short saved names are
// shown whole without an icon.
TEST_F(LibraryTest, LongListsAndShortNamesStayInBounds) {
    // Names follow the pattern with i/60 and i%60, which keeps them unique for i up to 104. Every
    // name ends in "03", giving preset 3.
    for (int i = 0; i < 105; ++i) {
        char name[40];
        std::snprintf(name, sizeof name, "2015-06-01-10-%02d-%02d03.mp3", i / 60, i % 60);
        ASSERT_TRUE(core::Files::writeAtomic(SavedRecording::folder() / name, "x"));
    }
    // "short.mp3" has 9 characters, below the 21 a preset name needs, so it is shown whole with no
    // icon. It is written last and listed first.
    writeSaved("short.mp3");
    auto screen = open();
    selectRow(*screen, 5);
    ASSERT_EQ(screen->contentTableView->numberOfRowsInSection(0), 106);
    EXPECT_EQ(screen->saveFileArray().front(), "short.mp3");
    auto shortCell = contentCell(*screen, 0);
    EXPECT_EQ(shortCell->titleLabel->text(), "short.mp3");
    EXPECT_FALSE(shortCell->iconImageView->image());
    ASSERT_TRUE(driver.tap(shortCell->playBtn));
    EXPECT_TRUE(screen->audio()->isPlaying());

    // Row 104 lies past the play-state table. After the tap its state reads idle and its button
    // stays idle, yet numOfCont records 104.
    auto far = contentCell(*screen, 104);
    ASSERT_TRUE(far);
    ASSERT_TRUE(driver.tap(far->playBtn));
    EXPECT_FLOAT_EQ(screen->playState(104), 1.0f);
    EXPECT_EQ(screen->numOfCont(), 104);
    EXPECT_EQ(backgroundName(contentCell(*screen, 104)->playBtn), "playBtn.png");
    advance(2);
}

TEST_F(LibraryTest, BannerMovesTheListsDownOnceAndItsCloseButtonUp) {
    // The banner fills one second after it is requested.
    services::AdMediationService::shared().setBannerFillDelay(1.0);
    auto screen = open();
    // The 568-point screen minus 64 points at the top gives h = 504.
    const double h = 568 - 64;
    EXPECT_EQ(screen->heightOfTableview(), h);
    EXPECT_TRUE(screen->adView()->isHidden());
    EXPECT_EQ(screen->adView()->frame(), ui::Rect(0, 64, 320, 50));
    EXPECT_EQ(screen->listTableView->frame(), ui::Rect(0, 64, 96, h));
    // Picture centre: x = 224/2 + 78 = 190, y = 504/2 + 44 = 296.
    EXPECT_EQ(screen->nullBtn->center(), ui::Point(224 / 2 + 78, h / 2 + 44));

    advance(1.6);
    EXPECT_FALSE(screen->adView()->isHidden());
    EXPECT_FALSE(screen->isFirstLauch());
    // The 50-point banner moves the lists from y 64 to 114 and shrinks them from 504 to 454. The
    // picture centre y becomes 454/2 + 44 + 50 = 321.
    EXPECT_EQ(screen->listTableView->frame(), ui::Rect(0, 114, 96, h - 50));
    EXPECT_EQ(screen->contentTableView->frame(), ui::Rect(96, 114, 224, h - 50));
    EXPECT_EQ(screen->nullBtn->center(), ui::Point(224 / 2 + 78, (h - 50) / 2 + 44 + 50));

    // A second ad arrives; the lists stay at y 114.
    screen->bannerDidReceiveAd(*screen->adView()); // later ads change nothing
    EXPECT_EQ(screen->listTableView->frame().y(), 114);

    // hideAdView removes the close button and gives the content list back its y of 64 and full
    // height h, while the banner view itself is not hidden.
    screen->hideAdView();
    advance(0.6);
    EXPECT_FALSE(screen->adviewCloseButton->superview());
    EXPECT_EQ(screen->contentTableView->frame(), ui::Rect(96, 64, 224, h));
    EXPECT_FALSE(screen->adView()->isHidden());

    // Leaving detaches the banner.
    std::weak_ptr<ui::View> banner = screen->adView();
    // Dropping the test's reference lets close() free the screen. The banner must then be freed or
    // detached, with the delegate detached exactly once.
    screen.reset();
    close();
    EXPECT_TRUE(banner.expired() || !banner.lock()->superview());
    auto log = services::AdMediationService::shared().log();
    EXPECT_EQ(std::count(log.begin(), log.end(), "detachBannerDelegate"), 1);
}

TEST_F(LibraryTest, BackPopsToTheRootAndTheRecordButtonFlipsToANewRecorder) {
    auto screen = open();
    // tapOutlet must succeed on the list itself, and the test goes on as if nothing changed.
    ASSERT_TRUE(driver.tapOutlet("listTableView")); // a tap on the list itself does nothing
    screen->turnToChangeView();
    advance(1);
    EXPECT_TRUE(std::dynamic_pointer_cast<MainViewController>(nav->topViewController()));
    // The last transition recorded on the navigation view's layer is the flip to the recorder.
    auto flip = nav->view()->layer().transitionHistory().back().second;
    EXPECT_EQ(flip.type, "oglFlip");
    EXPECT_EQ(flip.subtype, "fromLeft");
    EXPECT_DOUBLE_EQ(flip.duration, 0.8);
    EXPECT_EQ(flip.timingFunction, "easeInEaseOut");

    nav->popViewControllerAnimated(false);
    advance(0.5);
    ASSERT_EQ(nav->topViewController(), screen);
    // goBackAction stops the playing voice and pops to the root.
    ASSERT_TRUE(driver.tap(contentCell(*screen, 0)->playBtn));
    screen->goBackAction();
    advance(1);
    EXPECT_FALSE(screen->audio()->isPlaying());
    EXPECT_EQ(nav->topViewController(), root);
}

// Pictures of the library with packs and with saved recordings on the 568-
// and the 480-point screen, written to $VELNORIT_SCREENSHOTS when set (else
// into the test's home).
TEST_F(LibraryTest, Screenshots) {
    const fs::path out = testsupport::screenshotFolder(home.path());
    RecentVoices::putFirst(packVoices(2)[0]);
    for (const char* name :
         {"2015-06-01-09-30-1203.mp3", "2015-06-02-10-00-0009.mp3", "2015-06-03-11-15-4514.mp3"})
        writeSaved(name);
    services::AdMediationService::shared().setBannerFillDelay(0.5);
    for (double height : {568.0, 480.0}) {
        SCOPED_TRACE(height);
        // Each height gets a new full-screen window, and nav is reset so that open() builds a
        // fresh stack sized to the new bounds.
        ui::Screen::main().setBounds({0, 0, 320, height});
        window = ui::Window::makeFullScreen();
        window->makeKeyAndVisible();
        nav = nullptr;
        auto screen = open(1);
        // Before the banner, the list is height - 64 tall (480 gives 416). After it arrives, the
        // list still ends at the screen's bottom.
        EXPECT_EQ(screen->contentTableView->frame().height(), height - 64);
        advance(1); // the banner arrives
        EXPECT_EQ(screen->contentTableView->frame().maxY(), height);
        const std::string size = std::to_string(static_cast<int>(height));
        auto second = std::dynamic_pointer_cast<FunnyContentCell>(
            screen->contentTableView->cellForRowAtIndexPath({0, 1}));
        // Row 1 is playing in the picture.
        ASSERT_TRUE(second && driver.tap(second->playBtn));
        ASSERT_TRUE(render::Renderer::screenshotToPng(out / ("library-packs-" + size + ".png")));
        ASSERT_TRUE(driver.tap(contentCell(*screen, 0)->shareBtn));
        advance(0.5);
        ASSERT_TRUE(render::Renderer::screenshotToPng(out / ("library-send-menu-" + size + ".png")));
        // With counter 1, the saved recordings are at row 6.
        selectRow(*screen, 6);
        ASSERT_EQ(screen->kindOfFile(), "myFile");
        ASSERT_TRUE(render::Renderer::screenshotToPng(out / ("library-saved-" + size + ".png")));
        // The saved-list PNG must be larger than 10000 bytes.
        EXPECT_GT(fs::file_size(out / ("library-saved-" + size + ".png")), 10000u);
        close();
    }
    // Restores the default screen bounds.
    ui::Screen::main().reset();
    // The empty-list picture of the saved recordings.
    fs::remove_all(SavedRecording::folder());
    window = ui::Window::makeFullScreen();
    window->makeKeyAndVisible();
    nav = nullptr;
    auto screen = open(0);
    advance(1);
    selectRow(*screen, 5);
    EXPECT_FALSE(screen->nullBtn->isHidden());
    ASSERT_TRUE(render::Renderer::screenshotToPng(out / "library-no-recordings-568.png"));
}

// A voice's icon is a bundle name or a path inside the voice data folder;
// a stored path elsewhere is never read.
TEST_F(LibraryTest, VoiceIconsAreReadOnlyFromTheBundleOrTheVoiceData) {
    // An icon path is read only inside the voice data folder.
    const std::string packIcon = packVoices(1)[0]["image"];
    // A pack icon path inside the data folder loads.
    ASSERT_NE(VoiceIcon::image(packIcon), nullptr);
    EXPECT_NE(VoiceIcon::image("index_expression_1"), nullptr);
    // A bundle name resolves to its ".png" file.
    EXPECT_EQ(VoiceIcon::file("index_expression_1", true)->filename(), "index_expression_1.png");
    const auto outside = home.path() / "outside.png";
    ASSERT_TRUE(fs::copy_file(packIcon, outside));
    // This path starts inside the data folder but climbs out with "..", and it must be refused
    // like the plain outside path.
    const std::string escaping = (FileManagerInstance::dataFolderPath() / ".." / "outside.png").string();
    for (const std::string& name : {outside.string(), escaping}) {
        EXPECT_EQ(VoiceIcon::image(name), nullptr) << name;
        EXPECT_FALSE(VoiceIcon::file(name, false)) << name;
    }
}

TEST(LibraryText, GetNameDropsTheLengthOfANonEmptyPrefix) {
    testsupport::TempHome home;
    // The prefix is read from the bundle's zh-Hans Localizable.strings under the key AllFilePath.
    fs::path bundle = home.path() / "Bundle";
    struct Case {
        std::string prefix, text, expected;
    };
    // When the text contains the prefix anywhere, the prefix's length is cut from the front.
    // "x/data/1" contains "/data/", and cutting six characters leaves "/1". "/other/1" lacks the
    // prefix and stays whole. An empty prefix changes nothing.
    const std::vector<Case> cases{
        {"", "/data/1/a.png", "/data/1/a.png"}, {"", "", ""},
        {"/data/", "/data/1/a.png", "1/a.png"}, {"/data/", "x/data/1", "/1"},
        {"音效/", "音效/b.mp3", "b.mp3"},       {"/data/", "/other/1", "/other/1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefix + " " + c.text);
        // The bundle file is rewritten and repointed for each case, so both getName copies read
        // that case's prefix.
        fs::create_directories(bundle / "zh-Hans.lproj");
        ASSERT_TRUE(core::Files::writeAtomic(bundle / "zh-Hans.lproj/Localizable.strings",
                                             "\"AllFilePath\" = \"" + c.prefix + "\";\n"));
        core::Bundle::setMainBundlePath(bundle);
        EXPECT_EQ(FunnySoundViewController::getName(c.text), c.expected);
        // The screen and the cell must give the same answer.
        EXPECT_EQ(FunnyContentCell::getName(c.text), c.expected);
    }
}

TEST(LibraryText, SavedNamesGiveTitleAndPresetImage) {
    struct Case {
        std::string name, title, image;
    };
    // In these cases the title is the first ten characters and the preset is characters 20–21 read
    // as a number ("0014" gives 14, "0003" gives 3). Names under 21 characters keep the whole name
    // and get no image.
    const std::vector<Case> cases{
        {"2015-06-01-10-00-0003.mp3", "2015-06-01", "index_expression_3"},
        {"2015-06-01-10-00-0014.mp3", "2015-06-01", "index_expression_14"},
        {"2015-06-01-10-00-0001", "2015-06-01", "index_expression_1"}, // 21 characters: enough
        {"2015-06-01-10-00-001", "2015-06-01-10-00-001", ""},          // 20: too short
        {"a.mp3", "a.mp3", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SavedRecordingList::title(c.name), c.title);
        EXPECT_EQ(SavedRecordingList::imageName(c.name), c.image);
    }
}

} // namespace
