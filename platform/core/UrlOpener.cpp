/*
 * Decides which URLs count as openable, records each open request, and passes openable URLs to an
 * optional handler. The installed schemes, the handler and the requests share one mutex; the
 * handler is copied out under the lock and called outside it, so a handler may call back into the
 * opener without deadlocking. desktopOpener builds a handler that starts xdg-open for web
 * addresses.
 */
#include "platform/core/UrlOpener.h"

#include "platform/core/Log.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <cerrno>
#include <thread>

extern char** environ;

namespace core {

namespace {

std::string lower(std::string s) {
    for (auto& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool isWeb(const std::string& scheme) {
    return scheme == "http" || scheme == "https";
}

} // namespace

UrlOpener& UrlOpener::shared() {
    // Never destroyed: workers still open links while the process exits.
    static auto* opener = new UrlOpener();
    return *opener;
}

void UrlOpener::reset() {
    // The old handler is swapped into this local, which is declared before the lock, so it is
    // destroyed only after the lock is released.
    Handler gone;
    std::lock_guard lock(mutex_);
    installed_.clear();
    gone.swap(handler_);
    requests_.clear();
}

std::optional<std::string> UrlOpener::schemeOf(const std::string& url) {
    auto colon = url.find(':');
    if (colon == 0 || colon == std::string::npos) return std::nullopt;
    if (!std::isalpha(static_cast<unsigned char>(url[0]))) return std::nullopt;
    for (size_t i = 1; i < colon; ++i) {
        unsigned char c = static_cast<unsigned char>(url[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return std::nullopt;
    }
    return lower(url.substr(0, colon));
}

bool UrlOpener::canOpenURL(const std::string& url) const {
    auto scheme = schemeOf(url);
    if (!scheme) return false;
    // A web URL needs something after the colon: "http:" has size 5, which is not more than 4 + 1,
    // so it is refused.
    if (isWeb(*scheme)) return url.size() > scheme->size() + 1;
    std::lock_guard lock(mutex_);
    return installed_.count(*scheme) > 0;
}

bool UrlOpener::openURL(const std::string& url) {
    // This is asked before locking, because canOpenURL takes the same non-recursive mutex.
    bool can = canOpenURL(url);
    Handler handler;
    size_t index = 0;
    {
        std::lock_guard lock(mutex_);
        index = requests_.size();
        requests_.push_back({url, can, false});
        if (can) handler = handler_;
    }
    // A handler that returns false leaves handedOn false; the return value reports only whether
    // the URL could be opened, not whether it was handed on.
    if (handler && handler(url)) {
        std::lock_guard lock(mutex_);
        // The record may have been cleared meanwhile.
        if (index < requests_.size() && requests_[index].url == url) requests_[index].handedOn = true;
    }
    return can;
}

void UrlOpener::setInstalledSchemes(std::set<std::string> schemes) {
    std::set<std::string> lowered;
    for (const auto& s : schemes)
        lowered.insert(lower(s));
    std::lock_guard lock(mutex_);
    installed_ = std::move(lowered);
}

void UrlOpener::addInstalledScheme(const std::string& scheme) {
    std::lock_guard lock(mutex_);
    installed_.insert(lower(scheme));
}

void UrlOpener::removeInstalledScheme(const std::string& scheme) {
    std::lock_guard lock(mutex_);
    installed_.erase(lower(scheme));
}

void UrlOpener::setHandler(Handler handler) {
    std::lock_guard lock(mutex_);
    handler_ = std::move(handler);
}

std::vector<UrlOpener::Request> UrlOpener::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

void UrlOpener::clearRequests() {
    std::lock_guard lock(mutex_);
    requests_.clear();
}

UrlOpener::Handler UrlOpener::desktopOpener() {
    return [](const std::string& url) {
        auto scheme = schemeOf(url);
        if (!scheme || !isWeb(*scheme)) return false;
        std::string program = "xdg-open";
        std::string arg = url;
        // posix_spawnp takes non-const char pointers, hence the writable string copies.
        char* argv[] = {program.data(), arg.data(), nullptr};
        pid_t pid = 0;
        // posix_spawnp returns the error number rather than setting errno; ENOENT is reported as a
        // missing program.
        if (int error = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ); error != 0) {
            Log::warn(std::string(error == ENOENT ? "xdg-open is missing" : "xdg-open does not start") +
                      ", so the address is not opened: " + Log::safeText(url));
            return false;
        }
        // Reap the child without holding up the caller.
        std::thread([pid] {
            int status = 0;
            ::waitpid(pid, &status, 0);
        }).detach();
        // Returns true once xdg-open has started; its own exit status is never consulted.
        return true;
    };
}

} // namespace core
