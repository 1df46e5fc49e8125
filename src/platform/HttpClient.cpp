#include "platform/HttpClient.h"

#include <dlfcn.h>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <string_view>

// The declarations only: the library itself is loaded on the first request.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>

namespace tolvane::platform {

namespace {

// libcurl, loaded when the first request is sent rather than when the program
// starts: it pulls in TLS, Kerberos and LDAP libraries that cost a window
// several milliseconds and megabytes before its first frame, and only the
// usage-analytics upload needs them.
struct Curl {
    decltype(&curl_global_init) globalInit = nullptr;
    decltype(&curl_easy_init) easyInit = nullptr;
    decltype(&curl_easy_setopt) setopt = nullptr;
    decltype(&curl_easy_perform) perform = nullptr;
    decltype(&curl_easy_getinfo) getinfo = nullptr;
    decltype(&curl_easy_strerror) strerror = nullptr;
    decltype(&curl_easy_cleanup) cleanup = nullptr;
    decltype(&curl_slist_append) slistAppend = nullptr;
    decltype(&curl_slist_free_all) slistFreeAll = nullptr;
    std::string failure;  // why it could not be used; empty when it can
};

template <typename Function>
bool bind(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(::dlsym(library, name));
    return function != nullptr;
}

// Loaded, bound and initialised once (curl_global_init is not thread-safe);
// never unloaded.
const Curl& curl() {
    static const Curl loaded = [] {
        Curl c;
        void* library = ::dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            const char* why = ::dlerror();
            c.failure = std::string("libcurl could not be loaded (") + (why ? why : "unknown") + ")";
            return c;
        }
        if (!(bind(library, "curl_global_init", c.globalInit) && bind(library, "curl_easy_init", c.easyInit) &&
              bind(library, "curl_easy_setopt", c.setopt) && bind(library, "curl_easy_perform", c.perform) &&
              bind(library, "curl_easy_getinfo", c.getinfo) && bind(library, "curl_easy_strerror", c.strerror) &&
              bind(library, "curl_easy_cleanup", c.cleanup) && bind(library, "curl_slist_append", c.slistAppend) &&
              bind(library, "curl_slist_free_all", c.slistFreeAll))) {
            c.failure = "libcurl lacks a function it should have";
            return c;
        }
        if (c.globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) c.failure = "libcurl could not be initialised";
        return c;
    }();
    return loaded;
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
    void operator()(CURL* handle) const { curl().cleanup(handle); }
};
struct ListDeleter {
    void operator()(curl_slist* list) const { curl().slistFreeAll(list); }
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
        const Curl& lib = curl();
        if (!lib.failure.empty()) return failure(lib.failure);

        std::unique_ptr<CURL, CurlDeleter> easy(lib.easyInit());
        if (!easy) return failure("libcurl could not make a handle");
        CURL* handle = easy.get();

        std::unique_ptr<curl_slist, ListDeleter> headers;
        const auto append = [&](const std::string& line) {
            curl_slist* grown = lib.slistAppend(headers.get(), line.c_str());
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
        lib.setopt(handle, CURLOPT_ERRORBUFFER, errorBuffer);
        lib.setopt(handle, CURLOPT_URL, request.url.c_str());
        lib.setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
        lib.setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
        lib.setopt(handle, CURLOPT_MAXREDIRS, 5L);
        lib.setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, scheme->c_str());
        lib.setopt(handle, CURLOPT_NOSIGNAL, 1L);
        lib.setopt(handle, CURLOPT_NOPROXY, noProxy.c_str());
        lib.setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeLimit.count()));
        lib.setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.timeLimit.count()));
        lib.setopt(handle, CURLOPT_HTTPHEADER, headers.get());
        lib.setopt(handle, CURLOPT_WRITEFUNCTION, collect);
        lib.setopt(handle, CURLOPT_WRITEDATA, &body);
        if (request.stop.stop_possible()) {
            lib.setopt(handle, CURLOPT_XFERINFOFUNCTION, stopRequested);
            lib.setopt(handle, CURLOPT_XFERINFODATA, &request.stop);
            lib.setopt(handle, CURLOPT_NOPROGRESS, 0L);
        }
        // A POST without a body still says so with "Content-Length: 0", so the
        // server does not wait for one.
        const std::string* payload = request.body ? &*request.body : nullptr;
        static const std::string nothing;
        if (!payload && request.method == "POST") payload = &nothing;
        if (payload) {
            lib.setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(payload->size()));
            lib.setopt(handle, CURLOPT_POSTFIELDS, payload->data());
        }
        if (request.method == "HEAD")
            lib.setopt(handle, CURLOPT_NOBODY, 1L);
        else if (!payload && request.method == "GET")
            lib.setopt(handle, CURLOPT_HTTPGET, 1L);
        else if (request.method != "POST")
            lib.setopt(handle, CURLOPT_CUSTOMREQUEST, request.method.c_str());

        const CURLcode code = lib.perform(handle);
        if (code == CURLE_ABORTED_BY_CALLBACK) return failure(kStopped);
        if (code != CURLE_OK) return failure(errorBuffer[0] ? errorBuffer : lib.strerror(code));
        long status = 0;
        lib.getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
        HttpResponse response;
        response.status = status;
        response.body = std::move(body);
        return response;
    } catch (...) {
        return failure("out of memory");
    }
}

}  // namespace tolvane::platform
