/*
 * Sends HTTP and HTTPS requests with libcurl's easy interface. Http::send first reads the URL's
 * origin, refusing anything but http(s) with a host, then a Transfer owns the curl handle, header
 * list and multipart body for one blocking perform. curl's callbacks feed the body and headers
 * into the response, cap the body's size, and abort on a redirect that leaves the original origin.
 * Failures become an HttpError kind with a message and an empty body; sendAsync runs send off the
 * caller's thread and hands the response to a queue.
 */
#include "platform/core/Http.h"

#include <curl/curl.h>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <strings.h>
#include <system_error>

namespace core {

namespace {

void initCurlOnce() {
    static std::once_flag once;
    // curl_global_init must precede any handle and is not itself thread-safe, so only the first
    // send of any thread runs it.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool equalsNoCase(std::string_view a, std::string_view b) {
    // Lengths are compared first, so strncasecmp never reads past either view.
    return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// Scheme, host and port of a URL, as the transfer reads it.
struct Origin {
    std::string scheme, host, port;
    bool operator==(const Origin& o) const {
        return equalsNoCase(scheme, o.scheme) && equalsNoCase(host, o.host) && port == o.port;
    }
};

using UrlHandle = std::unique_ptr<CURLU, decltype(&curl_url_cleanup)>;

std::optional<std::string> part(CURLU* url, CURLUPart which, unsigned flags = 0) {
    char* text = nullptr;
    // Absent parts and errors both give nullopt; the text curl allocated is freed with curl_free.
    if (curl_url_get(url, which, &text, flags) != CURLUE_OK || !text) return std::nullopt;
    std::string out(text);
    curl_free(text);
    return out;
}

// The origin of `url`, read relative to `base` when one is given (a
// redirect's Location); nullopt unless it is an http(s) URL with a host.
std::optional<Origin> originOf(const std::string& url, const std::string& base = {}) {
    UrlHandle parsed(curl_url(), curl_url_cleanup);
    if (!parsed) return std::nullopt;
    // With the base set first, the second set resolves a relative URL against it, as for a
    // Location of "/next".
    if (!base.empty() && curl_url_set(parsed.get(), CURLUPART_URL, base.c_str(), 0) != CURLUE_OK)
        return std::nullopt;
    if (curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return std::nullopt;
    auto scheme = part(parsed.get(), CURLUPART_SCHEME);
    auto host = part(parsed.get(), CURLUPART_HOST);
    // CURLU_DEFAULT_PORT fills in the scheme's port when the URL names none.
    auto port = part(parsed.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
    if (!scheme || !host || host->empty() || !port) return std::nullopt;
    if (!equalsNoCase(*scheme, "http") && !equalsNoCase(*scheme, "https")) return std::nullopt;
    return Origin{*scheme, *host, *port};
}

// Loopback never goes through a proxy; the environment's own exceptions still hold.
const char* noProxyList() {
    // Never destroyed: a worker may still be sending while the process exits.
    static const std::string* list = new std::string([] {
        std::string hosts = "localhost,127.0.0.1,::1";
        // The lower-case name wins; only one of the two is appended.
        for (const char* name : {"no_proxy", "NO_PROXY"}) {
            if (const char* env = std::getenv(name); env && *env) return hosts + "," + env;
        }
        return hosts;
    }());
    return list->c_str();
}

bool hasLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

// Everything one transfer owns; freed when it goes out of scope.
class Transfer {
  public:
    Transfer(const HttpRequest& request, Origin origin)
        : request_(request), origin_(std::move(origin)), curl_(curl_easy_init()) {}
    ~Transfer() {
        // Each resource is freed even when a step failed midway; the list and mime free calls do
        // nothing with null.
        curl_slist_free_all(headers_);
        curl_mime_free(mime_);
        curl_easy_cleanup(curl_);
    }
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    HttpResponse run() {
        if (!curl_) return fail(HttpError::Other, "could not start a transfer");
        if (!setHeaders()) return fail(HttpError::Other, "header with a line break or an empty name");
        if (!setBody()) return fail(HttpError::Other, failure_);
        setOptions();
        CURLcode code = curl_easy_perform(curl_);
        // Read even after a failure, so a failed response still carries the code of the last reply
        // seen.
        curl_easy_getinfo(curl_, CURLINFO_RESPONSE_CODE, &response_.status);
        if (code == CURLE_OK) return std::move(response_);
        return fail(errorKind(code), errorText(code));
    }

  private:
    bool setHeaders() {
        bool hasAccept = false;
        for (const auto& [name, value] : request_.headers) {
            // A colon or line break in a name, or a line break in a value, would let it add header
            // lines of its own, so the whole request is refused.
            if (name.empty() || name.find(':') != std::string::npos || hasLineBreak(name) ||
                hasLineBreak(value))
                return false;
            hasAccept = hasAccept || equalsNoCase(name, "Accept");
            // "Name;" is curl's way to send a header with an empty value.
            std::string line = value.empty() ? name + ";" : name + ": " + value;
            headers_ = curl_slist_append(headers_, line.c_str());
        }
        // Drop the headers curl would add of its own.
        if (!hasAccept) headers_ = curl_slist_append(headers_, "Accept:");
        // The same for Expect, so a POST body goes out without waiting for a 100 Continue.
        headers_ = curl_slist_append(headers_, "Expect:");
        return true;
    }

    bool setBody() {
        // Only POST carries a body; the method is never set directly, since POSTFIELDS or MIMEPOST
        // below are what make the request a POST.
        if (request_.method != HttpRequest::Method::Post) return true;
        if (request_.fields.empty() && request_.files.empty()) {
            // An explicit zero length, so an empty POST is still sent as a POST.
            curl_easy_setopt(curl_, CURLOPT_POSTFIELDSIZE, 0L);
            curl_easy_setopt(curl_, CURLOPT_POSTFIELDS, "");
            return true;
        }
        mime_ = curl_mime_init(curl_);
        for (const auto& [name, value] : request_.fields) {
            curl_mimepart* part = curl_mime_addpart(mime_);
            curl_mime_name(part, name.c_str());
            // Sent with its size, so bytes after a NUL are kept.
            curl_mime_data(part, value.data(), value.size());
        }
        for (const auto& file : request_.files) {
            // A file part that cannot be read fails the whole request, with failure_ as the
            // message.
            if (!addFilePart(file)) return false;
        }
        // A caller's "Content-Type: multipart/form-data" header is replaced by
        // curl with the same type plus this body's boundary.
        curl_easy_setopt(curl_, CURLOPT_MIMEPOST, mime_);
        return true;
    }

    bool addFilePart(const HttpFilePart& file) {
        curl_mimepart* part = curl_mime_addpart(mime_);
        curl_mime_name(part, file.field.c_str());
        std::string fileName = file.fileName;
        // A path wins over in-memory data; the path is checked here but read by curl while
        // sending.
        if (!file.path.empty()) {
            std::error_code ec;
            if (!std::filesystem::is_regular_file(file.path, ec)) {
                failure_ = "cannot read the file to upload";
                return false;
            }
            curl_mime_filedata(part, file.path.c_str());
            // Without a fileName the part takes the path's last component; data parts without one
            // send no file name.
            if (fileName.empty()) fileName = file.path.filename().string();
        } else {
            curl_mime_data(part, file.data.data(), file.data.size());
        }
        if (!fileName.empty()) curl_mime_filename(part, fileName.c_str());
        curl_mime_type(part,
                       file.contentType.empty() ? "application/octet-stream" : file.contentType.c_str());
        return true;
    }

    void setOptions() {
        curl_easy_setopt(curl_, CURLOPT_URL, request_.url.c_str());
        // Both the first request and every redirect are limited to http and https.
        curl_easy_setopt(curl_, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(curl_, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(curl_, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(curl_, CURLOPT_MAXREDIRS, 5L);
        // Keeps curl from using signals for its timeouts, which transfers running on several
        // threads need.
        curl_easy_setopt(curl_, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl_, CURLOPT_NOPROXY, noProxyList());
        curl_easy_setopt(curl_, CURLOPT_HTTPHEADER, headers_);
        curl_easy_setopt(curl_, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request_.connectTimeout * 1000));
        // Seconds become milliseconds: 2.5 becomes 2500.
        curl_easy_setopt(curl_, CURLOPT_TIMEOUT_MS, static_cast<long>(request_.timeout * 1000));
        // curl refuses up front only when the server announces a larger size; onBody enforces the
        // limit while a body of unknown size streams in.
        curl_easy_setopt(curl_, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request_.maxReplyBytes));
        curl_easy_setopt(curl_, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(curl_, CURLOPT_SSL_VERIFYHOST, 2L);
        // A caFile replaces curl's default certificate bundle; verification stays on either way.
        if (!request_.caFile.empty()) curl_easy_setopt(curl_, CURLOPT_CAINFO, request_.caFile.c_str());
        curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, &Transfer::onBody);
        curl_easy_setopt(curl_, CURLOPT_WRITEDATA, this);
        curl_easy_setopt(curl_, CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
        curl_easy_setopt(curl_, CURLOPT_HEADERDATA, this);
    }

    static size_t onBody(char* data, size_t size, size_t count, void* self) {
        auto* transfer = static_cast<Transfer*>(self);
        size_t bytes = size * count;
        std::string& body = transfer->response_.body;
        // With a limit of 1000 bytes and 900 held, a 200-byte chunk makes 1100, so none of it is
        // kept.
        if (body.size() + bytes > transfer->request_.maxReplyBytes) {
            // curl reports the abort only as a write error; this flag lets errorKind turn it into
            // TooLarge.
            transfer->tooLarge_ = true;
            return 0; // aborts the transfer
        }
        body.append(data, bytes);
        return bytes;
    }

    static size_t onHeader(char* data, size_t size, size_t count, void* self) {
        auto* transfer = static_cast<Transfer*>(self);
        size_t bytes = size * count;
        std::string_view line(data, bytes);
        // curl passes each header line with its CRLF ending; the blank line ending the headers
        // becomes empty and, having no colon, is skipped below.
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.remove_suffix(1);
        auto& headers = transfer->response_.headers;
        if (line.starts_with("HTTP/")) {
            headers.clear(); // a new reply begins (after a redirect or a 100)
            // Kept so mayFollow can tell whether a Location belongs to a redirect.
            transfer->replyStatus_ = statusOf(line);
        } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
            std::string_view value = line.substr(colon + 1);
            while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
                value.remove_prefix(1);
            std::string_view name = line.substr(0, colon);
            // Checked as headers arrive, so the refusal lands before curl acts on the Location.
            if (equalsNoCase(name, "Location") && !transfer->mayFollow(std::string(value))) {
                transfer->redirectRefused_ = true;
                return 0; // aborts the transfer before curl follows
            }
            headers.emplace_back(std::string(name), std::string(value));
        }
        return bytes;
    }

    static long statusOf(std::string_view line) {
        auto space = line.find(' ');
        if (space == std::string_view::npos) return 0;
        // "HTTP/1.1 302 Found": the first space is at index 8, and the next three characters "302"
        // give 302; a line without a space gives 0.
        return std::strtol(std::string(line.substr(space + 1, 3)).c_str(), nullptr, 10);
    }

    // Redirects stay on the request's own scheme, host and port, so the
    // request's headers (credentials among them) never reach another server
    // and https never turns into http. curl follows a Location on any 3xx,
    // 304 too.
    bool mayFollow(const std::string& location) const {
        // curl follows a Location only on a 3xx reply, so any other passes.
        if (replyStatus_ < 300 || replyStatus_ > 399) return true;
        char* current = nullptr;
        // After earlier hops a Location is relative to the URL now being fetched, so that URL is
        // the base; the request URL serves when curl gives none.
        curl_easy_getinfo(curl_, CURLINFO_EFFECTIVE_URL, &current);
        auto target = originOf(location, current ? current : request_.url);
        // Compared with the first request's origin, not the previous hop's, so every hop stays on
        // it: "/next" keeps the origin and is followed, while an http Location from an https
        // request differs in scheme and port and is refused.
        return target && *target == origin_;
    }

    HttpError errorKind(CURLcode code) const {
        // These come first because an aborted callback reaches here only as a write error.
        if (redirectRefused_) return HttpError::Redirect;
        if (tooLarge_ || code == CURLE_FILESIZE_EXCEEDED) return HttpError::TooLarge;
        switch (code) {
        case CURLE_OPERATION_TIMEDOUT:
            return HttpError::Timeout;
        case CURLE_COULDNT_CONNECT:
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
            return HttpError::Connect;
        case CURLE_URL_MALFORMAT:
        case CURLE_UNSUPPORTED_PROTOCOL:
            return HttpError::BadUrl;
        default:
            return HttpError::Other;
        }
    }

    // curl's general text for the code: its detailed text names the host and port.
    std::string errorText(CURLcode code) const {
        if (redirectRefused_) return "redirect to another server or scheme refused";
        if (tooLarge_ || code == CURLE_FILESIZE_EXCEEDED)
            return "reply larger than " + std::to_string(request_.maxReplyBytes) + " bytes";
        return curl_easy_strerror(code);
    }

    HttpResponse fail(HttpError kind, std::string message) {
        response_.error = kind;
        response_.message = std::move(message);
        // Cleared so a partial body never reaches the caller; the status and headers of the last
        // reply stay.
        response_.body.clear();
        return std::move(response_);
    }

    // Held by reference: the caller's request must outlive the transfer.
    const HttpRequest& request_;
    // The origin of the request URL, which every followed redirect must match.
    Origin origin_;
    CURL* curl_;
    curl_slist* headers_ = nullptr;
    curl_mime* mime_ = nullptr;
    HttpResponse response_;
    bool tooLarge_ = false;
    bool redirectRefused_ = false;
    // Status of the reply whose headers are arriving now.
    long replyStatus_ = 0;
    // Set by addFilePart when setBody fails; run returns it as the message.
    std::string failure_;
};

} // namespace

HttpRequest HttpRequest::get(std::string url, Pairs headers) {
    HttpRequest request;
    request.url = std::move(url);
    request.headers = std::move(headers);
    return request;
}

HttpRequest HttpRequest::post(std::string url, Pairs headers) {
    // A POST starts as a GET with the same URL and headers, with only its method changed.
    HttpRequest request = get(std::move(url), std::move(headers));
    request.method = Method::Post;
    return request;
}

HttpResponse Http::send(const HttpRequest& request) {
    initCurlOnce();
    // Parsed before any curl handle exists: a URL with another scheme or without a host ends here
    // as BadUrl.
    auto origin = originOf(request.url);
    if (!origin) {
        HttpResponse response;
        response.error = HttpError::BadUrl;
        response.message = "not a valid http or https URL";
        return response;
    }
    // The temporary Transfer lives until run returns, so its curl resources are freed at the end
    // of this statement.
    return Transfer(request, std::move(*origin)).run();
}

void Http::sendAsync(HttpRequest request, Completion completion, std::shared_ptr<Queue> replyQueue) {
    // Without a queue the reply goes to the main queue.
    if (!replyQueue) replyQueue = Queue::main();
    Thread::detach(
        [request = std::move(request), completion = std::move(completion), replyQueue] {
            HttpResponse response = send(request);
            // The completion runs on replyQueue for a failed response as well as a good one.
            replyQueue->async([completion, response = std::move(response)] { completion(response); });
        },
        "http");
}

std::string Http::percentEncode(std::string_view text) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    // Each byte is taken as unsigned and encoded on its own, so a two-byte UTF-8 character such as
    // "é" becomes "%C3%A9".
    for (unsigned char c : text) {
        bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                          c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            // High nibble, then low: a space, 0x20, becomes "%20".
            out += hex[c >> 4];
            out += hex[c & 0xF];
        }
    }
    return out;
}

std::string Http::buildQuery(const HttpRequest::Pairs& pairs) {
    std::string query;
    for (const auto& [key, value] : pairs) {
        if (!query.empty()) query += '&';
        // Keys and values alike are encoded and order is kept: "a b" with "1&2" gives
        // "a%20b=1%262"; no pairs give an empty string, and no leading '?' is added.
        query += percentEncode(key) + "=" + percentEncode(value);
    }
    return query;
}

} // namespace core
