/*
 * Tests the send menu flow from opening the menu to the upload and the messenger message. A
 * SendFlow is built from a Screen of callbacks that point at the fixture's own fields, so each
 * test sets the preset k and the recording, opens the menu, taps an item and then checks the menu,
 * HUD, upload server and messenger outbox. When the flow asks for a transform, startTransform
 * builds a VoiceTransformer whose upload callback calls SloveData's upload. Time runs on the
 * manual clock: tests advance it for the menu to move and run the loop until uploads finish.
 */
#include "app/SendFlow.h"
#include "app/SloveData.h"
#include "app/SloveRecord.h"
#include "app/UIMenuBar.h"
#include "app/UIMenuBarItem.h"
#include "app/VoiceTransformer.h"
#include "platform/core/Bundle.h"
#include "platform/core/Md5.h"
#include "platform/ui/Control.h"
#include "platform/ui/Label.h"
#include "platform/ui/TouchDriver.h"
#include "tests/send/SendFixture.h"

namespace {

class SendFlowTest : public SendTest {
  protected:
    void SetUp() override {
        SendTest::SetUp();
        screenView = ui::View::make({0, 0, 320, 568});
        window->addSubview(screenView);
        SendFlow::Screen screen;
        // The flow reads k through this lambda when it needs it, so a test that sets k before
        // opening the menu chooses the preset.
        screen.kingOfVoice = [this] { return k; };
        screen.view = [this] { return screenView; };
        screen.hudHost = [this] { return screenView; };
        screen.enableSendButton = [this] { ++sendButtonEnabled; };
        screen.setIsSaveOrSend = [this](bool on) { isSaveOrSend = on; };
        screen.startBeforeUPLoadChangeRecord = [this] { startTransform(); };
        // Mixing is always reported idle and ready, so the flow never waits for a mix.
        screen.whenMixIdle = [](std::function<void(bool)> then) { then(true); };
        flow = SendFlow::create(std::move(screen));
    }

    // The screen's save/send worker, wired as the recorder screen wires it.
    void startTransform() {
        // A weak reference keeps the worker's callback from holding the screen view; lock() yields
        // null once the view is gone.
        std::weak_ptr<ui::View> host = screenView;
        VoiceTransformer::Callbacks callbacks;
        callbacks.willSend = [host] { ui::ActivityHud::showActivity(host.lock(), "正在发送..."); };
        callbacks.upload = [](const std::string& output, const std::string& name, const std::string& image) {
            SloveData::uploadFileAndNameAndNeedMp3AndImageName(output, name, true, image);
        };
        transformer = VoiceTransformer::create(callbacks);
        TransformJob job;
        job.recordURL = recording;
        // The QQ test checks the upload is the recording raised by four semitones, which these
        // settings ask for.
        job.settings = {0, 4, 0};
        job.kingOfVoice = k;
        job.isSaveOrSend = isSaveOrSend;
        job.nameOfPost = flow->nameOfPost();
        transformer->startBeforeUPLoadChangeRecord(job);
    }

    std::shared_ptr<UIMenuBar> openMenu() {
        flow->popMenuAction();
        // 0.3 s lets the menu finish appearing before the bar is returned and checked.
        advance(0.3);
        return flow->menuBar();
    }
    bool tapItem(const std::shared_ptr<UIMenuBar>& bar, size_t i) {
        // Taps the item's containing view through the touch driver, so the tap goes through the
        // window's hit testing.
        return ui::TouchDriver(window).tap(std::shared_ptr<ui::View>(bar->items()[i]->containView()));
    }
    std::string hudLabel() const {
        auto huds = ui::ActivityHud::visibleHuds();
        return huds.empty() ? "" : huds.back()->label();
    }

    std::shared_ptr<ui::View> screenView;
    std::shared_ptr<SendFlow> flow;
    std::shared_ptr<VoiceTransformer> transformer;
    std::string recording;
    int k = 1;
    int sendButtonEnabled = 0;
    bool isSaveOrSend = true;
};

TEST_F(SendFlowTest, TheMenuOffersTheThreeTargetsAndAnEmptyCell) {
    auto bar = openMenu();
    ASSERT_TRUE(bar);
    // Opening the menu enables the send button once, through the screen's callback.
    EXPECT_EQ(sendButtonEnabled, 1);
    EXPECT_EQ(bar->superview(), window);
    // The bar is 240 high at the bottom of the 568 high window, so its top is at y = 568 - 240 =
    // 328.
    EXPECT_EQ(bar->frame(), ui::Rect(0, 568 - 240, 320, 240));
    ASSERT_EQ(bar->items().size(), 4u);
    const char* titles[] = {"微信好友", "微信朋友圈", "腾讯QQ", ""};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(bar->items()[i]->title(), titles[i]);
        // Only the first three items carry an image; the fourth is the empty cell.
        EXPECT_EQ(bar->items()[i]->image() != nullptr, i < 3) << i;
    }
    // The empty cell does nothing; the menu stays and nothing is checked.
    EXPECT_TRUE(tapItem(bar, 3));
    advance(0.3);
    EXPECT_EQ(bar->superview(), window);
    EXPECT_TRUE(wechat().log().size() == 1u); // registration only
}

TEST_F(SendFlowTest, AnOutdatedWeChatKeepsTheMenuOpenAndUploadsNothing) {
    // With the WeChat API reported unsupported, tapping the first item raises the upgrade alert
    // and starts no upload.
    wechat().setApiSupported(false);
    auto bar = openMenu();
    EXPECT_TRUE(tapItem(bar, 0));
    auto alert = topAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), "您的微信版本过低，请升级到最新版本");
    advance(1);
    EXPECT_EQ(bar->superview(), window);
    // No post name was set, so the flow never began a send.
    EXPECT_EQ(flow->nameOfPost(), "");
    EXPECT_FALSE(hudShown());
    EXPECT_EQ(server.server().requestCount(), 0u);

    // Closing the menu by the backdrop sends nothing either.
    alert->clickButtonAtIndex(0);
    // A tap at y 100 lands above the bar's top at 328, on the backdrop, which closes the menu.
    EXPECT_TRUE(ui::TouchDriver(window).tap(ui::Point{160, 100}));
    advance(0.3);
    EXPECT_FALSE(bar->superview());
    EXPECT_EQ(server.server().requestCount(), 0u);
}

TEST_F(SendFlowTest, AScenePresetSendsTheMp3OfItsMixToMoments) {
    // Preset 9 sends the mixed Mix.caf from documents; no recording is set, so no transform is
    // involved.
    k = 9;
    writeVoice(core::Paths::documents() / "Mix.caf", 0.5);
    auto bar = openMenu();
    EXPECT_TRUE(tapItem(bar, 1));
    EXPECT_EQ(flow->nameOfPost(), "微信朋友圈");
    ASSERT_TRUE(runUntil([this] { return !hudShown(); }));
    advance(0.3);
    EXPECT_FALSE(bar->superview());
    // The transform preset in the QQ test turns this flag false; this preset does not touch it.
    EXPECT_TRUE(isSaveOrSend); // scene presets leave the flag alone

    ASSERT_EQ(server.uploads().size(), 1u);
    EXPECT_EQ(server.problems()[0], "");
    EXPECT_EQ(server.uploads()[0].parts[0].fileName, "downloadFile.mp3");
    auto lines = wechatOutbox();
    ASSERT_EQ(lines.size(), 1u);
    // The second item posts with scene 1, the scene SloveData uses for the 微信朋友圈 target.
    EXPECT_EQ(lines[0]["scene"], 1);
    EXPECT_EQ(lines[0]["musicUrl"], server.storedUrl(0, "downloadFile.mp3"));
    // The thumbnail name is index_expression_ followed by the preset k.
    EXPECT_EQ(lines[0]["thumbnail"]["name"], "index_expression_9");
}

TEST_F(SendFlowTest, ATransformPresetSendsAFreshTransformToQQ) {
    // Preset 3 transforms the fresh recording first, shown by the converting HUD, and uploads the
    // result.
    k = 3;
    recording = writeVoice(core::Paths::caches() / "Recorders" / "tempRecordAudio.wav", 1.0);
    auto bar = openMenu();
    EXPECT_TRUE(tapItem(bar, 2));
    EXPECT_EQ(flow->nameOfPost(), "QQ");
    EXPECT_FALSE(isSaveOrSend);
    EXPECT_EQ(hudLabel(), "正在转换...");
    // Waits for the QQ message itself, the last step of the send, rather than for the first HUD to
    // vanish.
    ASSERT_TRUE(runUntil([this] { return !qq().sentMessages().empty(); }));
    EXPECT_FALSE(hudShown());

    ASSERT_EQ(server.uploads().size(), 1u);
    const auto part = server.uploads()[0].parts[0];
    EXPECT_EQ(part.fileName, "downloadFile.mp3");
    // The upload is the MP3 of the recording raised by four semitones.
    auto uploaded = home.path() / "uploaded.mp3";
    ASSERT_TRUE(core::Files::writeAtomic(uploaded, part.content));
    auto pcm = testsupport::readPcm(uploaded);
    ASSERT_TRUE(pcm);
    // 440 Hz raised four semitones is 440 × 2^(4/12), about 554.4 Hz, allowed within 8 Hz.
    EXPECT_NEAR(testsupport::dominantFrequency(*pcm), 440 * std::pow(2.0, 4 / 12.0), 8);

    auto lines = qqOutbox();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["url"], server.storedUrl(0, "downloadFile.mp3"));
    auto png = core::Files::read(*core::Bundle::mainBundle().pathForResource("index_expression_3.png"));
    // The preview image is the bundled PNG of preset 3, compared by the MD5 of its bytes.
    EXPECT_EQ(lines[0]["previewImage"]["md5"], core::Md5::hex(*png));
    advance(0.5);
    ASSERT_FALSE(routing->responses.empty());
    EXPECT_EQ(routing->responses.back().messenger, services::Messenger::QQ);
    EXPECT_EQ(routing->responses.back().result, "0");
}

} // namespace
