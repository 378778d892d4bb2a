#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ui {
class AlertView;
class ChoiceDialog;
class ViewController;
} // namespace ui

// Tells what the app did, a line each: toasts as they show; and, on each
// `poll`, screens shown and closed (by class name), alerts and choice
// dialogs that appeared, files saved in the watched folders, messages
// that reached the messengers' outboxes and feedback posted.
class ActivityPrinter {
  public:
    using Sink = std::function<void(const std::string& line)>;

    // Watches the home's saved recordings and Documents and the messengers' outboxes.
    explicit ActivityPrinter(Sink sink);
    ~ActivityPrinter();
    ActivityPrinter(const ActivityPrinter&) = delete;
    ActivityPrinter& operator=(const ActivityPrinter&) = delete;

    // Remembers what the watched places hold now, so only later changes are told.
    void watchFolder(const std::filesystem::path& folder);
    void watchOutbox(const std::string& name, const std::filesystem::path& file);
    void poll();

    // Files told as saved so far, in order.
    const std::vector<std::filesystem::path>& savedFiles() const { return saved_; }
    int messagesSent() const { return messages_; }

  private:
    struct FileState {
        uintmax_t size = 0;
        std::filesystem::file_time_type time;
        bool operator==(const FileState&) const = default;
    };
    struct Outbox {
        std::string name;
        std::filesystem::path file;
        size_t lines = 0;
    };
    using Snapshot = std::map<std::filesystem::path, FileState>;

    static Snapshot scan(const std::filesystem::path& folder);
    static std::vector<std::string> readLines(const std::filesystem::path& file);
    void pollScreens();
    void pollAlerts();
    void pollDialogs();
    void pollFolders();
    void pollOutboxes();
    void pollFeedback();

    Sink sink_;
    std::map<std::filesystem::path, Snapshot> folders_;
    std::vector<Outbox> outboxes_;
    struct Screen {
        std::weak_ptr<ui::ViewController> controller;
        std::string name;
    };
    std::vector<Screen> screens_;
    std::vector<std::weak_ptr<ui::AlertView>> alertsSeen_;
    std::vector<std::weak_ptr<ui::ChoiceDialog>> dialogsSeen_;
    std::vector<std::filesystem::path> saved_;
    int messages_ = 0;
    size_t feedbackPosts_ = 0;
};
