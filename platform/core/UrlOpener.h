#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace core {

// The system's URL opener: which URLs can be opened (web addresses always,
// other schemes when an app for them is "installed") and a record of every
// request to open one, which tests and the host read. Opening hands the URL
// to a settable handler; there is none by default, so nothing leaves the
// process unless the host installs one (see `desktopOpener`). Thread-safe.
class UrlOpener {
  public:
    struct Request {
        std::string url;
        bool opened = false;
        // A handler was there and took the URL on (the desktop's opener ran).
        bool handedOn = false;
    };
    // True when the URL went on to what opens it.
    using Handler = std::function<bool(const std::string& url)>;

    static UrlOpener& shared();

    // Records the request; true when the URL could be opened (then the
    // handler, if any, gets it).
    bool openURL(const std::string& url);
    // True for http and https, and for schemes in the installed table
    // (compared without regard to case). False for a text with no scheme.
    bool canOpenURL(const std::string& url) const;

    void setInstalledSchemes(std::set<std::string> schemes);
    void addInstalledScheme(const std::string& scheme);
    void removeInstalledScheme(const std::string& scheme);

    void setHandler(Handler handler);
    std::vector<Request> requests() const;
    void clearRequests();
    // No app installed, no handler, no requests: as at start.
    void reset();

    // The scheme of a URL text in lower case: letters, then letters, digits,
    // "+", "-" or "." up to the ":". nullopt when there is none.
    static std::optional<std::string> schemeOf(const std::string& url);
    // A handler that gives http(s) URLs to the desktop's "xdg-open" (started
    // directly with the URL as its one argument, no shell). Other schemes are
    // not taken. When xdg-open is missing, the log says so and the URL is not
    // taken.
    static Handler desktopOpener();

  private:
    mutable std::mutex mutex_;
    std::set<std::string> installed_;
    Handler handler_;
    std::vector<Request> requests_;
};

} // namespace core
