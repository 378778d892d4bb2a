/*
 * Plays parsed script commands against the running app, echoing each step to out_ and reporting
 * failures to err_. run lets the app settle, then hands each command to step. step dispatches to
 * the touch, type, screenshot, toast and answer handlers and settles again after each success; the
 * first failure ends the run. In fast mode the main run loop's clock is moved by hand, a worker
 * wait is installed for the runner's lifetime, and markBusy stops the run when the app fails to
 * settle in time. poll_ is called at most once per kPollInterval unless forced.
 */
#include "shell/ScriptRunner.h"

#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"
#include "platform/core/UrlOpener.h"
#include "platform/render/Renderer.h"
#include "platform/services/AnalyticsService.h"
#include "platform/services/HttpUploadClient.h"
#include "platform/services/QQMessenger.h"
#include "platform/services/ShareSheetService.h"
#include "platform/services/WeChatMessenger.h"
#include "platform/ui/Application.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextView.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "platform/ui/components/ToastLog.h"
#include "shell/ScriptParser.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

// Seconds of real time between unforced calls to poll_.
constexpr double kPollInterval = 0.1;

double realSeconds() {
    using namespace std::chrono;
    // The steady clock is used, so poll spacing is unaffected by changes to the wall clock.
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

std::string seconds(double s) {
    char text[32];
    // %g drops trailing zeros: 2 prints as "2" and 0.5 as "0.5".
    std::snprintf(text, sizeof text, "%g", s);
    return text;
}

const char* directionName(ui::Direction d) {
    switch (d) {
    case ui::Direction::Left:
        return "left";
    case ui::Direction::Right:
        return "right";
    case ui::Direction::Up:
        return "up";
    case ui::Direction::Down:
        break;
    }
    return "down";
}

// The view lying directly on `window` that holds `view` (`view` itself when
// it lies there).
std::shared_ptr<ui::View> topLevelOf(std::shared_ptr<ui::View> view, const ui::View* window) {
    // Climbs until the parent is the window. If the chain never reaches `window`, the outermost
    // ancestor is returned.
    for (auto up = view->superview(); up && up.get() != window; up = up->superview())
        view = up;
    return view;
}

} // namespace

double ScriptRunner::defaultWorkerWait() {
    // The default upload's timeout plus 60 seconds.
    return services::HttpUploadClient::Upload{}.timeout + 60;
}

ScriptRunner::ScriptRunner(Options options, Sink out, Sink err, std::function<void()> poll)
    : options_(std::move(options)), out_(std::move(out)), err_(std::move(err)), poll_(std::move(poll)) {
    // Presses and drags move the clock inside the touch driver: the loop
    // itself settles before each step of the clock.
    if (options_.fast) core::RunLoop::main().setWorkerWait(options_.workerTimeout, [this] { markBusy(); });
}

ScriptRunner::~ScriptRunner() {
    // Removes the worker wait set in the constructor. Its callback captures this runner, so it
    // must not outlive it.
    if (options_.fast) core::RunLoop::main().setWorkerWait(0);
}

bool ScriptRunner::run(const std::vector<ScriptCommand>& commands) {
    // The app must be idle before the first line, so the first step does not depend on startup
    // timing.
    if (!settle()) {
        err_("the app is still busy after " + seconds(options_.workerTimeout) + " s, before the first line");
        return false;
    }
    for (const auto& c : commands)
        if (!step(c)) return false;
    // One last forced poll after every line has passed.
    poll(true);
    return true;
}

bool ScriptRunner::step(const ScriptCommand& c) {
    using A = ScriptCommand::Action;
    bool ok = true;
    switch (c.action) {
    case A::Tap:
    case A::Press:
    case A::Swipe:
        ok = touch(c);
        break;
    case A::Wait:
        out_("> wait " + seconds(c.seconds));
        wait(c.seconds);
        break;
    case A::Screenshot:
        ok = screenshot(c);
        break;
    case A::ExpectToast:
        ok = expectToast(c);
        break;
    case A::Background:
        out_("> background");
        ui::Application::shared().enterBackground();
        break;
    case A::Foreground:
        out_("> foreground");
        ui::Application::shared().becomeActive();
        break;
    case A::Install:
        out_("> install " + c.text);
        core::UrlOpener::shared().addInstalledScheme(c.text);
        break;
    case A::Answer:
        answer(c);
        break;
    case A::Type:
        ok = type(c);
        break;
    }
    // Every successful step is followed by a settle, and an app that stays busy turns the step
    // into a failure.
    if (ok && !settle())
        return fail(c, "the app is still busy after " + seconds(options_.workerTimeout) + " s");
    return ok;
}

std::shared_ptr<ui::View> ScriptRunner::find(const ScriptTarget& t) const {
    switch (t.kind) {
    case ScriptTarget::Kind::Outlet:
        return driver_.viewWithOutlet(t.name);
    case ScriptTarget::Kind::Text:
        return driver_.viewWithText(t.name);
    case ScriptTarget::Kind::Action:
        return driver_.viewWithAction(t.name);
    case ScriptTarget::Kind::Image:
        return driver_.viewWithImage(t.name);
    case ScriptTarget::Kind::Tag:
        break;
    }
    // Tag targets fall through to the lookup by tag number.
    return driver_.viewWithTag(t.tag);
}

// A finger lands on whatever is in front. Views of the target's own screen
// take its touches as the app means them (a row's button over its label);
// another view on the window (an alert, a dialog, a guide page) or another
// screen in front hides it, for a target on a screen and for one lying on
// the window itself (a floating button) alike. A target in a list (scroll
// view) shows only within the list: its centre scrolled out of the list, or
// under a view outside the list (a banner over a row), is hidden.
std::shared_ptr<ui::View> ScriptRunner::coverOf(const std::shared_ptr<ui::View>& view) const {
    // All the tests below use the target's centre in window coordinates, where viewAt returns the
    // frontmost view.
    const ui::Point centre = ui::TouchDriver::centerOf(view);
    auto front = driver_.viewAt(centre);
    // First check: any enclosing scroll view whose visible bounds miss the centre hides the
    // target. The front view there is reported, or the scroll view itself when nothing is in
    // front.
    for (auto up = view->superview(); up; up = up->superview())
        if (dynamic_cast<ui::ScrollView*>(up.get()) &&
            !up->convertRectTo(up->bounds(), nullptr).contains(centre))
            return front ? front : up;
    // With nothing in front, or a front view inside the target or containing it, the touch reaches
    // the target.
    if (!front || front->isDescendantOf(view.get()) || view->isDescendantOf(front.get())) return nullptr;
    auto window = driver_.window();
    // A front view outside the target's top-level view belongs to another screen or overlay; the
    // whole top-level view holding it is reported.
    if (!front->isDescendantOf(topLevelOf(view, window.get()).get())) return topLevelOf(front, window.get());
    // Inside the same top-level view: if a scroll view lies between the target and the nearest
    // ancestor holding the front view, the front view sits outside the list and over the row.
    for (auto up = view->superview(); up && !front->isDescendantOf(up.get()); up = up->superview())
        if (dynamic_cast<ui::ScrollView*>(up.get())) return front;
    // Otherwise the nearest ancestor with a view controller marks the target's screen. A front
    // view inside that screen lets the touch through, and any other one covers the target.
    for (auto v = view; v; v = v->superview())
        if (v->viewController()) return front->isDescendantOf(v.get()) ? nullptr : front;
    return nullptr;
}

bool ScriptRunner::touch(const ScriptCommand& c) {
    using A = ScriptCommand::Action;
    std::string what = c.target.describe();
    if (c.action == A::Tap)
        out_("> tap " + what);
    else if (c.action == A::Press)
        out_("> press " + what + " " + seconds(c.seconds));
    else
        out_("> swipe " + what + " " + directionName(c.direction));
    auto view = find(c.target);
    if (!view) return fail(c, "no view " + what + " on the screen");
    if (auto front = coverOf(view)) return fail(c, what + " is covered by " + front->className());
    // The driver reports whether the touch landed on anything. Press and swipe use the seconds and
    // direction parsed for them.
    bool hit = c.action == A::Tap     ? driver_.tap(view)
               : c.action == A::Press ? driver_.press(view, c.seconds)
                                      : driver_.swipe(view, c.direction);
    return hit || fail(c, "touching " + what + " hit nothing");
}

// As the keyboard types: into the text view that has the focus.
bool ScriptRunner::type(const ScriptCommand& c) {
    out_("> type " + scriptQuoted(c.text));
    auto field = ui::TextView::firstResponder();
    // Needs a focused, editable text view. The text goes in at once, without any key events.
    if (!field || !field->isEditable()) return fail(c, "no text view on the screen takes typing");
    field->insertText(c.text);
    return true;
}

bool ScriptRunner::screenshot(const ScriptCommand& c) {
    auto path = options_.outDir / c.text;
    std::error_code ec;
    // Any error from creating the folder is ignored; a failed write is reported just below.
    std::filesystem::create_directories(options_.outDir, ec);
    if (!render::Renderer::screenshotToPng(path)) return fail(c, "cannot write " + path.string());
    // Every written path is recorded in screenshots_, in step order.
    screenshots_.push_back(path);
    out_("screenshot: " + path.string());
    return true;
}

void ScriptRunner::answer(const ScriptCommand& c) {
    // The qq answer is echoed quoted, as a script writes it; codes and addresses are echoed bare.
    out_("> answer " + c.text + " " + (c.text == "qq" ? scriptQuoted(c.value) : c.value));
    if (c.text == "wechat") {
        // parseAnswer let through only whole numbers in 32-bit range for wechat and share, which
        // keeps this stoi in range.
        services::WeChatMessenger::shared().setResultCode(std::stoi(c.value));
    } else if (c.text == "qq") {
        services::QQMessenger::shared().setResult(c.value);
    } else if (c.text == "share") {
        services::ShareSheetService::shared().setAnswer({0, std::stoi(c.value)});
    } else if (c.text == "update") {
        nlohmann::json info = {{"update", "NO"}};
        // NO sends a no-update record; any other value is an address and goes out as the path of a
        // new version.
        if (c.value != "NO") info = {{"update", "YES"}, {"path", c.value}};
        services::AnalyticsService::shared().setUpdateInfo(info);
    }
}

// toastCursor_ moves past each matched entry. One shown toast therefore satisfies at most one
// expect-toast, and toasts before the cursor are never matched again.
bool ScriptRunner::toastSeen(const std::string& text) {
    auto log = ui::ToastLog::entries();
    for (size_t i = toastCursor_; i < log.size(); ++i)
        if (log[i].text == text) {
            toastCursor_ = i + 1;
            return true;
        }
    return false;
}

bool ScriptRunner::expectToast(const ScriptCommand& c) {
    out_("> expect-toast " + scriptQuoted(c.text));
    // On the real clock the toast may still be on its way.
    bool seen = toastSeen(c.text) || (!options_.fast && core::RunLoop::main().runUntil(
                                                            [&] {
                                                                poll(false);
                                                                return toastSeen(c.text);
                                                            },
                                                            options_.toastTimeout));
    return seen || fail(c, "the toast \"" + c.text + "\" was not shown");
}

void ScriptRunner::wait(double s) {
    auto& loop = core::RunLoop::main();
    if (!options_.fast) {
        // The predicate never returns true, so the loop runs the full `s` seconds and polls along
        // the way. Fast mode moves the clock by `s` instead.
        loop.runUntil(
            [this] {
                poll(false);
                return false;
            },
            s);
        return;
    }
    loop.advance(s);
}

bool ScriptRunner::settle() {
    auto& loop = core::RunLoop::main();
    // One pass of the loop always runs. Only in fast mode does it then wait up to workerTimeout
    // for the app to settle, and a timeout marks the runner busy.
    loop.runOnce();
    if (options_.fast && !busy_ && !loop.settle(options_.workerTimeout)) markBusy();
    poll(true);
    return !busy_;
}

void ScriptRunner::markBusy() {
    // Past this the results depend on timing; the run stops at this line.
    busy_ = true;
    // busy_ is never reset, so every later settle returns false. Removing the worker wait stops
    // any further callbacks into markBusy.
    core::RunLoop::main().setWorkerWait(0);
}

void ScriptRunner::poll(bool force) {
    double now = realSeconds();
    // Without a sink there is no polling, and an unforced call within kPollInterval of the last
    // one is dropped.
    if (!poll_ || (!force && now - lastPoll_ < kPollInterval)) return;
    lastPoll_ = now;
    poll_();
}

bool ScriptRunner::fail(const ScriptCommand& c, const std::string& why) {
    // A forced poll runs before the failure is reported.
    poll(true);
    err_("line " + std::to_string(c.line) + ": " + why);
    return false;
}
