/*
 * Turns what the app does into printed lines by comparing, on each poll, what is on show or on
 * disk with what it remembered. The constructor takes baselines (folder snapshots, outbox line
 * counts, counts of address requests and feedback posts) so only later activity is told. It also
 * hooks ToastLog so toasts are told as they happen. Visible objects are told once each by
 * identity, through weak pointers that let them go. Logs that shrink are taken as cleared and
 * counted again from the start.
 */
#include "shell/ActivityPrinter.h"

#include "platform/core/Files.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/UrlOpener.h"
#include "platform/services/AdMediationService.h"
#include "platform/services/FeedbackService.h"
#include "platform/services/QQMessenger.h"
#include "platform/services/ShareSheetService.h"
#include "platform/services/ShareSheetView.h"
#include "platform/services/StandInLog.h"
#include "platform/services/WeChatMessenger.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "platform/ui/components/ChoiceDialog.h"
#include "platform/ui/components/ToastLog.h"

#include <algorithm>

#include <sstream>

namespace fs = std::filesystem;

namespace {

// Outside text (a server's toast or alert, a file name from an archive) on one
// line, its control characters escaped, so it cannot rewrite the terminal.
std::string safe(const std::string& text) {
    constexpr size_t kMaxBytes = 4096;
    // Each piece of outside text is limited to 4096 bytes.
    return core::Log::safeText(text, kMaxBytes);
}

// The screens on show in a window: a navigation stack's screens (not the
// container itself) and whatever each presents.
void collectScreens(const std::shared_ptr<ui::ViewController>& vc,
                    std::vector<std::shared_ptr<ui::ViewController>>& out) {
    if (!vc) return;
    // A navigation stack contributes its screens, not itself.
    if (auto nav = std::dynamic_pointer_cast<ui::NavigationController>(vc)) {
        for (const auto& child : nav->viewControllers())
            collectScreens(child, out);
    } else {
        out.push_back(vc);
    }
    // Presented controllers are followed from every level, including from the navigation
    // container.
    collectScreens(vc->presentedViewController(), out);
}

// Whether `seen` holds `item`, forgetting what has gone.
template <class T> bool alreadySeen(std::vector<std::weak_ptr<T>>& seen, const std::shared_ptr<T>& item) {
    // Pruning expired entries keeps the list to live objects. An object is told once for as long
    // as it lives.
    std::erase_if(seen, [](const auto& w) { return w.expired(); });
    for (const auto& w : seen)
        if (w.lock() == item) return true;
    seen.push_back(item);
    return false;
}

} // namespace

ActivityPrinter::ActivityPrinter(Sink sink, bool browser) : sink_(std::move(sink)), browser_(browser) {
    // The observer runs on whichever thread records the toast and captures this, which is why the
    // destructor removes it.
    ui::ToastLog::setObserver([this](const ui::ToastRecord& t) {
        sink_((t.shownBy == "ToastView" ? "toast: " : "SDK toast: ") + safe(t.text));
    });
    // Taking the snapshots now makes files already present count as old.
    watchFolder(core::Paths::caches() / "SaveRecorders");
    watchFolder(core::Paths::documents());
    watchOutbox("WeChat", services::WeChatMessenger::shared().outboxPath());
    watchOutbox("QQ", services::QQMessenger::shared().outboxPath());
    // Address requests and feedback posts made before construction are not printed.
    addresses_ = core::UrlOpener::shared().requests().size();
    feedbackPosts_ = services::FeedbackService::shared().posts().size();
}

ActivityPrinter::~ActivityPrinter() {
    ui::ToastLog::setObserver(nullptr);
}

void ActivityPrinter::watchFolder(const fs::path& folder) {
    folders_[folder] = scan(folder);
}

void ActivityPrinter::watchOutbox(const std::string& name, const fs::path& file) {
    outboxes_.push_back({name, file, readLines(file).size()});
}

void ActivityPrinter::keepServiceCallsIn(const fs::path& file) {
    callsFile_ = file;
    // Polling first puts every call so far into callsText_. The explicit write that follows
    // replaces the file even when no new call arrived, after its folder exists.
    pollServiceCalls();
    core::Files::createFolder(file.parent_path());
    if (!core::Files::writeAtomic(file, callsText_)) sink_("cannot write " + file.string());
}

void ActivityPrinter::poll() {
    pollServiceCalls();
    pollScreens();
    pollAlerts();
    pollDialogs();
    pollFullScreenAd();
    pollShareSheet();
    pollAddresses();
    pollFolders();
    pollOutboxes();
    pollFeedback();
}

ActivityPrinter::Snapshot ActivityPrinter::scan(const fs::path& folder) {
    Snapshot files;
    std::error_code ec;
    // Errors end the scan quietly: a missing folder gives an empty snapshot, and a failure partway
    // keeps what was read.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const auto& path = it->path();
        // Files being written sit under a temporary name first: ".tmp-" for
        // atomic writes, ".part" for the exporter's output.
        const std::string name = path.filename().string();
        // Files under a temporary name are skipped, so a file is told once it has its final name.
        if (name.find(".tmp-") != std::string::npos || name.ends_with(".part")) continue;
        std::error_code sizeError, timeError;
        if (!it->is_regular_file(sizeError)) continue;
        FileState state{it->file_size(sizeError), it->last_write_time(timeError)};
        // A file whose size or time cannot be read is left out of the snapshot.
        if (!sizeError && !timeError) files[path] = state;
    }
    return files;
}

std::vector<std::string> ActivityPrinter::readLines(const fs::path& file) {
    std::vector<std::string> lines;
    // A missing or unreadable file reads as empty. Blank lines are not counted, so counts are of
    // non-empty lines.
    std::istringstream in(core::Files::read(file).value_or(""));
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

void ActivityPrinter::pollScreens() {
    std::vector<std::shared_ptr<ui::ViewController>> now;
    for (const auto& window : ui::Application::shared().windows())
        collectScreens(window->rootViewController(), now);
    auto shown = [&now](const std::shared_ptr<ui::ViewController>& vc) {
        return vc && std::find(now.begin(), now.end(), vc) != now.end();
    };
    // Closings are told with the name kept at showing time, since the controller may already be
    // gone.
    for (const auto& screen : screens_)
        if (!shown(screen.controller.lock())) sink_("screen closed: " + screen.name);
    std::erase_if(screens_, [&](const Screen& s) { return !shown(s.controller.lock()); });
    for (const auto& vc : now) {
        bool known = std::any_of(screens_.begin(), screens_.end(),
                                 [&](const Screen& s) { return s.controller.lock() == vc; });
        if (known) continue;
        // A controller that closed and shows again is told as a new screen.
        screens_.push_back({vc, vc->className()});
        sink_("screen shown: " + vc->className());
    }
}

void ActivityPrinter::pollDialogs() {
    auto window = ui::Application::shared().keyWindow();
    if (!window) return;
    for (const auto& view : window->subviews()) {
        auto dialog = std::dynamic_pointer_cast<ui::ChoiceDialog>(view);
        // Only dialogs that are direct subviews of the key window and are showing are told.
        if (!dialog || !dialog->isShowing() || alreadySeen(dialogsSeen_, dialog)) continue;
        std::string buttons;
        // At most two buttons, indexes 0 and 1, are listed.
        for (int i = 0; i < 2; ++i)
            if (auto b = dialog->button(i)) buttons += (i ? ", " : "") + safe(b->currentTitle());
        sink_("dialog: " + safe(dialog->title()) +
              (dialog->subtitle().empty() ? "" : " - " + safe(dialog->subtitle())) + " [" + buttons + "]");
    }
}

void ActivityPrinter::pollAlerts() {
    for (const auto& alert : ui::AlertView::visibleAlerts()) {
        if (alreadySeen(alertsSeen_, alert)) continue;
        std::string buttons;
        for (int i = 0; i < alert->numberOfButtons(); ++i)
            buttons += (i ? ", " : "") + safe(alert->buttonTitleAtIndex(i));
        sink_("alert: " + safe(alert->title()) +
              (alert->message().empty() ? "" : " - " + safe(alert->message())) +
              (buttons.empty() ? "" : " [" + buttons + "]"));
    }
}

void ActivityPrinter::pollFullScreenAd() {
    auto ad = services::AdMediationService::shared().shownInterstitial();
    if (ad && !alreadySeen(adsSeen_, ad)) sink_("full-screen ad shown");
}

void ActivityPrinter::pollShareSheet() {
    auto sheet = services::ShareSheetService::shared().visibleSheet();
    // A sheet is told only once it is in the view tree.
    if (!sheet || !sheet->superview() || alreadySeen(sheetsSeen_, sheet)) return;
    std::string buttons;
    for (const auto& platform : sheet->platforms())
        buttons += (buttons.empty() ? "" : ", ") + services::ShareSheetView::titleOf(platform);
    auto share = services::ShareSheetService::shared().lastShare();
    std::string text = share ? safe(share->text) : "";
    sink_("share sheet: " + (text.empty() ? "" : text + " ") + "[" + buttons + "]");
}

void ActivityPrinter::pollServiceCalls() {
    auto entries = services::StandInLog::entries();
    // For example, 5 calls told and a log of 2 means a clear: both are printed. callsText_ keeps
    // its earlier lines.
    if (entries.size() < serviceCalls_) serviceCalls_ = 0; // the log was cleared
    if (entries.size() == serviceCalls_) return;
    for (size_t i = serviceCalls_; i < entries.size(); ++i) {
        const auto& e = entries[i];
        sink_("service: " + e.service + " " + safe(e.call));
        callsText_ += core::Json::write({{"service", e.service}, {"call", e.call}}) + "\n";
    }
    serviceCalls_ = entries.size();
    if (!callsFile_.empty()) core::Files::writeAtomic(callsFile_, callsText_);
}

void ActivityPrinter::pollAddresses() {
    auto requests = core::UrlOpener::shared().requests();
    if (requests.size() < addresses_) addresses_ = 0; // the record was cleared
    for (size_t i = addresses_; i < requests.size(); ++i) {
        const auto& r = requests[i];
        // A request that was not opened prints "cannot open". Without a browser, one that was
        // opened prints "would open". With one, it prints "open" if handed on and "not opened"
        // otherwise.
        sink_(std::string(!r.opened    ? "cannot open: "
                          : !browser_  ? "would open: "
                          : r.handedOn ? "open: "
                                       : "not opened (no browser to open it): ") +
              safe(r.url));
    }
    addresses_ = requests.size();
}

void ActivityPrinter::pollFolders() {
    for (auto& [folder, before] : folders_) {
        Snapshot now = scan(folder);
        for (const auto& [path, state] : now) {
            auto old = before.find(path);
            // A file is told when it is new or when its size or write time changed. Deleted files
            // are not told.
            if (old != before.end() && old->second == state) continue;
            saved_.push_back(path);
            sink_("saved: " + safe(path.string()) + " (" + std::to_string(state.size) + " bytes)");
        }
        // The new snapshot becomes the baseline for the next poll.
        before = std::move(now);
    }
}

void ActivityPrinter::pollFeedback() {
    auto posts = services::FeedbackService::shared().posts();
    // A shrunken list of posts is taken as cleared and printed from the start.
    if (posts.size() < feedbackPosts_) feedbackPosts_ = 0;
    // The user's own words, quoted and escaped as JSON; what JSON lets through
    // that steers a terminal (C1 controls, bidirectional overrides) escaped too.
    for (size_t i = feedbackPosts_; i < posts.size(); ++i)
        sink_(std::string(posts[i].failed ? "feedback post failed: " : "feedback posted: ") +
              safe(nlohmann::json(posts[i].text)
                       .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)));
    feedbackPosts_ = posts.size();
}

void ActivityPrinter::pollOutboxes() {
    for (auto& box : outboxes_) {
        auto lines = readLines(box.file);
        // Only lines past the remembered count are new. A shorter file prints nothing and resets
        // the count.
        for (size_t i = box.lines; i < lines.size(); ++i) {
            ++messages_;
            sink_("sent to " + box.name + ": " + safe(lines[i]) + " (outbox " + safe(box.file.string()) +
                  ")");
        }
        // A cleared outbox starts counting again.
        box.lines = lines.size();
    }
}
