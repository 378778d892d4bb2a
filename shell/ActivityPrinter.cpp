#include "shell/ActivityPrinter.h"

#include "platform/core/Files.h"
#include "platform/core/Paths.h"
#include "platform/services/QQMessenger.h"
#include "platform/services/WeChatMessenger.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/components/ToastView.h"

#include <sstream>

namespace fs = std::filesystem;

ActivityPrinter::ActivityPrinter(Sink sink) : sink_(std::move(sink)) {
    ui::ToastView::setObserver([this](const ui::ToastRecord& t) { sink_("toast: " + t.text); });
    watchFolder(core::Paths::caches() / "SaveRecorders");
    watchFolder(core::Paths::documents());
    watchOutbox("WeChat", services::WeChatMessenger::shared().outboxPath());
    watchOutbox("QQ", services::QQMessenger::shared().outboxPath());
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
    pollAlerts();
    pollFolders();
    pollOutboxes();
}

ActivityPrinter::Snapshot ActivityPrinter::scan(const fs::path& folder) {
    Snapshot files;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const auto& path = it->path();
        // Files being written atomically sit under a temporary name first.
        if (path.filename().string().find(".tmp-") != std::string::npos) continue;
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

void ActivityPrinter::pollAlerts() {
    std::erase_if(alertsSeen_, [](const auto& w) { return w.expired(); });
    for (const auto& alert : ui::AlertView::visibleAlerts()) {
        bool seen = false;
        for (const auto& w : alertsSeen_)
            seen = seen || w.lock() == alert;
        if (seen) continue;
        alertsSeen_.push_back(alert);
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
