#include "shell/ActivityPrinter.h"

#include "platform/core/Files.h"
#include "platform/core/Paths.h"
#include "platform/services/FeedbackService.h"
#include "platform/services/QQMessenger.h"
#include "platform/services/WeChatMessenger.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "platform/ui/components/ChoiceDialog.h"
#include "platform/ui/components/ToastView.h"

#include <algorithm>

#include <sstream>

namespace fs = std::filesystem;

namespace {

// The screens on show in a window: a navigation stack's screens (not the
// container itself) and whatever each presents.
void collectScreens(const std::shared_ptr<ui::ViewController>& vc,
                    std::vector<std::shared_ptr<ui::ViewController>>& out) {
    if (!vc) return;
    if (auto nav = std::dynamic_pointer_cast<ui::NavigationController>(vc)) {
        for (const auto& child : nav->viewControllers())
            collectScreens(child, out);
    } else {
        out.push_back(vc);
    }
    collectScreens(vc->presentedViewController(), out);
}

// Whether `seen` holds `item`, forgetting what has gone.
template <class T> bool alreadySeen(std::vector<std::weak_ptr<T>>& seen, const std::shared_ptr<T>& item) {
    std::erase_if(seen, [](const auto& w) { return w.expired(); });
    for (const auto& w : seen)
        if (w.lock() == item) return true;
    seen.push_back(item);
    return false;
}

} // namespace

ActivityPrinter::ActivityPrinter(Sink sink) : sink_(std::move(sink)) {
    ui::ToastView::setObserver([this](const ui::ToastRecord& t) { sink_("toast: " + t.text); });
    watchFolder(core::Paths::caches() / "SaveRecorders");
    watchFolder(core::Paths::documents());
    watchOutbox("WeChat", services::WeChatMessenger::shared().outboxPath());
    watchOutbox("QQ", services::QQMessenger::shared().outboxPath());
    feedbackPosts_ = services::FeedbackService::shared().posts().size();
}

ActivityPrinter::~ActivityPrinter() {
    ui::ToastView::setObserver(nullptr);
}

void ActivityPrinter::watchFolder(const fs::path& folder) {
    folders_[folder] = scan(folder);
}

void ActivityPrinter::watchOutbox(const std::string& name, const fs::path& file) {
    outboxes_.push_back({name, file, readLines(file).size()});
}

void ActivityPrinter::poll() {
    pollScreens();
    pollAlerts();
    pollDialogs();
    pollFolders();
    pollOutboxes();
    pollFeedback();
}

ActivityPrinter::Snapshot ActivityPrinter::scan(const fs::path& folder) {
    Snapshot files;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const auto& path = it->path();
        // Files being written sit under a temporary name first: ".tmp-" for
        // atomic writes, ".part" for the exporter's output.
        const std::string name = path.filename().string();
        if (name.find(".tmp-") != std::string::npos || name.ends_with(".part")) continue;
        std::error_code sizeError, timeError;
        if (!it->is_regular_file(sizeError)) continue;
        FileState state{it->file_size(sizeError), it->last_write_time(timeError)};
        if (!sizeError && !timeError) files[path] = state;
    }
    return files;
}

std::vector<std::string> ActivityPrinter::readLines(const fs::path& file) {
    std::vector<std::string> lines;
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
    for (const auto& screen : screens_)
        if (!shown(screen.controller.lock())) sink_("screen closed: " + screen.name);
    std::erase_if(screens_, [&](const Screen& s) { return !shown(s.controller.lock()); });
    for (const auto& vc : now) {
        bool known = std::any_of(screens_.begin(), screens_.end(),
                                 [&](const Screen& s) { return s.controller.lock() == vc; });
        if (known) continue;
        screens_.push_back({vc, vc->className()});
        sink_("screen shown: " + vc->className());
    }
}

void ActivityPrinter::pollDialogs() {
    auto window = ui::Application::shared().keyWindow();
    if (!window) return;
    for (const auto& view : window->subviews()) {
        auto dialog = std::dynamic_pointer_cast<ui::ChoiceDialog>(view);
        if (!dialog || !dialog->isShowing() || alreadySeen(dialogsSeen_, dialog)) continue;
        std::string buttons;
        for (int i = 0; i < 2; ++i)
            if (auto b = dialog->button(i)) buttons += (i ? ", " : "") + b->currentTitle();
        sink_("dialog: " + dialog->title() + (dialog->subtitle().empty() ? "" : " - " + dialog->subtitle()) +
              " [" + buttons + "]");
    }
}

void ActivityPrinter::pollAlerts() {
    for (const auto& alert : ui::AlertView::visibleAlerts()) {
        if (alreadySeen(alertsSeen_, alert)) continue;
        std::string buttons;
        for (int i = 0; i < alert->numberOfButtons(); ++i)
            buttons += (i ? ", " : "") + alert->buttonTitleAtIndex(i);
        sink_("alert: " + alert->title() + (alert->message().empty() ? "" : " - " + alert->message()) +
              (buttons.empty() ? "" : " [" + buttons + "]"));
    }
}

void ActivityPrinter::pollFolders() {
    for (auto& [folder, before] : folders_) {
        Snapshot now = scan(folder);
        for (const auto& [path, state] : now) {
            auto old = before.find(path);
            if (old != before.end() && old->second == state) continue;
            saved_.push_back(path);
            sink_("saved: " + path.string() + " (" + std::to_string(state.size) + " bytes)");
        }
        before = std::move(now);
    }
}

void ActivityPrinter::pollFeedback() {
    auto posts = services::FeedbackService::shared().posts();
    if (posts.size() < feedbackPosts_) feedbackPosts_ = 0;
    // The user's own words, quoted and escaped as JSON.
    for (size_t i = feedbackPosts_; i < posts.size(); ++i)
        sink_(std::string(posts[i].failed ? "feedback post failed: " : "feedback posted: ") +
              nlohmann::json(posts[i].text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    feedbackPosts_ = posts.size();
}

void ActivityPrinter::pollOutboxes() {
    for (auto& box : outboxes_) {
        auto lines = readLines(box.file);
        for (size_t i = box.lines; i < lines.size(); ++i) {
            ++messages_;
            sink_("sent to " + box.name + ": " + lines[i] + " (outbox " + box.file.string() + ")");
        }
        // A cleared outbox starts counting again.
        box.lines = lines.size();
    }
}
