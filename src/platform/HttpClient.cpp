#include "platform/HttpClient.h"

#include <cstdlib>
#include <memory>
#include <mutex>
#include <string_view>

#include <curl/curl.h>

namespace tolvane::platform {

namespace {

// curl_global_init is not thread-safe; the first request of the process does it.
bool globalInit() {
    static std::once_flag once;
    static bool ok = false;
    std::call_once(once, [] { ok = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
    return ok;
}

bool safeHeaderText(std::string_view text) {
    return text.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

std::optional<std::string> schemeOf(std::string_view url) {
    const auto colon = url.find("://");
    if (colon == std::string_view::npos) return std::nullopt;
    std::string scheme(url.substr(0, colon));
    for (char& c : scheme)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (scheme != "http" && scheme != "https") return std::nullopt;
    return scheme;
}

// Loopback never goes through a proxy: a proxy cannot reach this machine's own
// services. The user's own exceptions are kept.
std::string noProxyList() {
    std::string list = "localhost,127.0.0.1,::1";
    for (const char* name : {"no_proxy", "NO_PROXY"})
        if (const char* value = std::getenv(name); value && *value) {
            list += ',';
            list += value;
        }
    return list;
}

size_t collect(char* data, size_t size, size_t count, void* target) {
    try {
        static_cast<std::string*>(target)->append(data, size * count);
        return size * count;
    } catch (...) {
        return 0;  // curl reports a write error
    }
}

// libcurl asks at least once a second while it waits; a non-zero answer ends
// the transfer with CURLE_ABORTED_BY_CALLBACK.
int stopRequested(void* stop, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<const std::stop_token*>(stop)->stop_requested() ? 1 : 0;
}

constexpr const char* kStopped = "stopped before an answer came";

struct CurlDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct ListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

HttpResponse failure(std::string error) {
    HttpResponse response;
    response.error = std::move(error);
    return response;
}

}  // namespace

HttpResponse HttpClient::send(const HttpRequest& request) noexcept {
    try {
        const auto scheme = schemeOf(request.url);
        if (!scheme) return failure("unsupported URL: " + request.url);
        if (request.method.empty() || !safeHeaderText(request.method)) return failure("bad method");
        if (request.stop.stop_requested()) return failure(kStopped);
        if (!globalInit()) return failure("libcurl could not be initialised");

        std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
        if (!curl) return failure("libcurl could not make a handle");
        CURL* handle = curl.get();

        std::unique_ptr<curl_slist, ListDeleter> headers;
        const auto append = [&](const std::string& line) {
            curl_slist* grown = curl_slist_append(headers.get(), line.c_str());
            if (!grown) return false;
            (void)headers.release();
            headers.reset(grown);
            return true;
        };
        for (const auto& [name, value] : request.headers) {
            if (name.empty() || name.find(':') != std::string::npos || !safeHeaderText(name) || !safeHeaderText(value))
                return failure("bad header: " + name);
            // "Name;" is curl's way of sending a header with an empty value.
            if (!append(value.empty() ? name + ";" : name + ": " + value)) return failure("out of memory");
        }
        // Without this curl waits for a "100 Continue" before larger bodies.
        if (!append("Expect:")) return failure("out of memory");

        std::string body;
        std::string noProxy = noProxyList();
        char errorBuffer[CURL_ERROR_SIZE] = {};
        curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorBuffer);
        curl_easy_setopt(handle, CURLOPT_URL, request.url.c_str());
        curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(handle, CURLOPT_MAXREDIRS, 5L);
        curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, scheme->c_str());
        curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(handle, CURLOPT_NOPROXY, noProxy.c_str());
        curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeLimit.count()));
        curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.timeLimit.count()));
        curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
        curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, collect);
        curl_easy_setopt(handle, CURLOPT_WRITEDATA, &body);
        if (request.stop.stop_possible()) {
            curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, stopRequested);
            curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &request.stop);
            curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
        }
        // A POST without a body still says so with "Content-Length: 0", so the
        // server does not wait for one.
        const std::string* payload = request.body ? &*request.body : nullptr;
        static const std::string nothing;
        if (!payload && request.method == "POST") payload = &nothing;
        if (payload) {
            curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(payload->size()));
            curl_easy_setopt(handle, CURLOPT_POSTFIELDS, payload->data());
        }
        if (request.method == "HEAD")
            curl_easy_setopt(handle, CURLOPT_NOBODY, 1L);
        else if (!payload && request.method == "GET")
            curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
        else if (request.method != "POST")
            curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, request.method.c_str());

        const CURLcode code = curl_easy_perform(handle);
        if (code == CURLE_ABORTED_BY_CALLBACK) return failure(kStopped);
        if (code != CURLE_OK) return failure(errorBuffer[0] ? errorBuffer : curl_easy_strerror(code));
        long status = 0;
        curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
        HttpResponse response;
        response.status = status;
        response.body = std::move(body);
        return response;
    } catch (...) {
        return failure("out of memory");
    }
}

}  // namespace tolvane::platform
