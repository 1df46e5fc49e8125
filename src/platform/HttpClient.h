#pragma once

#include <chrono>
#include <optional>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

namespace tolvane::platform {

struct HttpRequest {
    std::string method = "GET";
    // "http://..." or "https://..."; no other scheme is accepted.
    std::string url;
    // Sent in this order. A name or value holding CR, LF or NUL refuses the
    // whole request: it would smuggle in a header of its own.
    std::vector<std::pair<std::string, std::string>> headers;
    // Sent as it is when present, even empty; none sends no body.
    std::optional<std::string> body;
    // For the whole exchange, connecting included.
    std::chrono::milliseconds timeLimit{std::chrono::seconds(60)};
    // A stop requested through it ends the exchange with an error, at once
    // before it starts and within about a second while it runs.
    std::stop_token stop;
};

// Either an answer (status and body, whatever the status) or an error text.
struct HttpResponse {
    std::optional<long> status;
    std::string body;
    std::string error;

    bool answered() const { return status.has_value(); }
};

// Synchronous HTTP on the caller's thread, over libcurl. Redirects are followed
// only within the request's own scheme, so an http request never ends on
// https, file or any other scheme. Never throws: every failure is an error text.
class HttpClient {
public:
    static HttpResponse send(const HttpRequest& request) noexcept;
};

}  // namespace tolvane::platform
