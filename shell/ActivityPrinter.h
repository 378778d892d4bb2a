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
class View;
class ViewController;
} // namespace ui
namespace services {
class ShareSheetView;
}

// Tells what the app did, a line each: toasts (the app's and the SDK's) as
// they show; and, on each `poll`, screens shown and closed (by class name),
// alerts, choice dialogs, full-screen ads and share sheets that appeared,
// calls made to the outside services' stand-ins, addresses the app opened,
// files saved in the watched folders and messages that reached the
// messengers' outboxes. Text from outside the process is printed escaped.
class ActivityPrinter {
  public:
    using Sink = std::function<void(const std::string& line)>;

    // Watches the home's saved recordings and Documents and the messengers'
    // outboxes. `browser`: addresses opened go to the desktop's browser
    // (the window); otherwise the printer says what would be opened.
    explicit ActivityPrinter(Sink sink, bool browser = false);
    ~ActivityPrinter();
    ActivityPrinter(const ActivityPrinter&) = delete;
    ActivityPrinter& operator=(const ActivityPrinter&) = delete;

    // Remembers what the watched places hold now, so only later changes are told.
    void watchFolder(const std::filesystem::path& folder);
    void watchOutbox(const std::string& name, const std::filesystem::path& file);
    // Writes every call to the services' stand-ins made in this process to
    // `file`, one JSON line each ({"service", "call"}), replacing what an
    // earlier run left there.
    void keepServiceCallsIn(const std::filesystem::path& file);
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
    void pollFullScreenAd();
    void pollShareSheet();
    void pollServiceCalls();
    void pollAddresses();
    void pollFolders();
    void pollOutboxes();

    Sink sink_;
    bool browser_;
    std::map<std::filesystem::path, Snapshot> folders_;
    std::vector<Outbox> outboxes_;
    struct Screen {
        std::weak_ptr<ui::ViewController> controller;
        std::string name;
    };
    std::vector<Screen> screens_;
    std::vector<std::weak_ptr<ui::AlertView>> alertsSeen_;
    std::vector<std::weak_ptr<ui::ChoiceDialog>> dialogsSeen_;
    std::vector<std::weak_ptr<ui::View>> adsSeen_;
    std::vector<std::weak_ptr<services::ShareSheetView>> sheetsSeen_;
    size_t serviceCalls_ = 0; // stand-in calls told so far
    size_t addresses_ = 0;    // open requests told so far
    std::filesystem::path callsFile_;
    std::string callsText_; // what callsFile_ holds
    std::vector<std::filesystem::path> saved_;
    int messages_ = 0;
};
