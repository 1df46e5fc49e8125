/*
 * Tests HttpClient::send against a live local HTTP service and against a server that takes
 * requests but never replies. Routes registers handlers that log every request they receive under
 * a mutex, so each test can compare what the client sent with what actually arrived. The make
 * helper builds a request from a method, a URL and optional headers. The tests cover echoing the
 * method and body, error statuses, redirects, requests refused before sending, a closed port, and
 * a stop token cutting an exchange short.
 */
#include <chrono>
#include <future>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <httplib.h>

#include "platform/HttpClient.h"
#include "support/LocalServer.h"
#include "support/SilentServer.h"

namespace tolvane::platform {
namespace {

// One request as the server received it, copied out of the handler so tests can read it after the
// exchange has ended.
struct Seen {
    std::string method;
    std::string path;
    httplib::Headers headers;
    std::string body;
};

// A real service on 127.0.0.1 with a few routes that answer what the tests ask.
class Routes {
public:
    Routes() {
        // Handlers run on the server's threads, so every append to seen_ happens under mutex_.
        const auto record = [this](const httplib::Request& request) {
            std::lock_guard lock(mutex_);
            seen_.push_back({request.method, request.path, request.headers, request.body});
        };
        const auto echo = [record](const httplib::Request& request, httplib::Response& response) {
            record(request);
            // The reply is the method, a space and the body, so a request with no body answers
            // e.g. "POST " with the trailing space.
            response.set_content(request.method + " " + request.body, "text/plain");
        };
        local_.server().Get("/echo", echo);
        local_.server().Post("/echo", echo);
        local_.server().Put("/echo", echo);
        local_.server().Get("/missing", [record](const httplib::Request& request, httplib::Response& response) {
            record(request);
            response.status = 404;
            response.set_content("no such page", "text/plain");
        });
        local_.server().Get("/moved", [record](const httplib::Request& request, httplib::Response& response) {
            record(request);
            // A relative redirect back to /echo, on the same host and scheme.
            response.set_redirect("/echo");
        });
        local_.server().Get("/to-file", [record](const httplib::Request& request, httplib::Response& response) {
            record(request);
            // A redirect that leaves the http scheme for a local file, which the client is
            // expected to refuse to follow.
            response.set_redirect("file:///etc/passwd");
        });
        local_.start();
    }

    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(local_.port()) + path;
    }
    // Returns a copy taken under the lock, since handlers may still be appending.
    std::vector<Seen> seen() const {
        std::lock_guard lock(mutex_);
        return seen_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<Seen> seen_;
    // Last, so that the server stops before the state its routes read goes.
    tolvane::testsupport::LocalServer local_;
};

HttpRequest make(std::string method, std::string url, std::vector<std::pair<std::string, std::string>> headers = {}) {
    HttpRequest request;
    request.method = std::move(method);
    request.url = std::move(url);
    request.headers = std::move(headers);
    return request;
}

TEST(HttpClient, SendsMethodHeadersAndBodyAndReadsTheAnswer) {
    Routes routes;
    struct Case {
        const char* method;
        std::optional<std::string> body;
        const char* answer;
    };
    // Each answer is what the echo route builds from the case: a PUT with body "x" answers "PUT
    // x", and an absent body leaves only the method and a space.
    const Case cases[] = {
        {"POST", std::string("a=1&b=%20"), "POST a=1&b=%20"},
        {"POST", std::nullopt, "POST "},
        {"PUT", std::string("x"), "PUT x"},
        {"GET", std::nullopt, "GET "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        HttpRequest request;
        request.method = c.method;
        request.url = routes.url("/echo");
        request.headers = {{"X-One", "1"}, {"Content-Type", "text/plain"}};
        request.body = c.body;
        const HttpResponse response = HttpClient::send(request);
        ASSERT_TRUE(response.answered()) << response.error;
        EXPECT_EQ(*response.status, 200);
        EXPECT_EQ(response.body, c.answer);
        // back() is the request this iteration just sent, since the requests go out one at a time.
        const Seen seen = routes.seen().back();
        EXPECT_EQ(seen.headers.find("X-One")->second, "1");
        EXPECT_EQ(seen.method, c.method);
        EXPECT_EQ(seen.headers.find("Content-Type")->second, "text/plain");
        // No Expect header may be sent, whatever the body.
        EXPECT_EQ(seen.headers.count("Expect"), 0u);
    }
}

TEST(HttpClient, AnErrorStatusIsStillAnAnswer) {
    Routes routes;
    const HttpResponse response = HttpClient::send(make("GET", routes.url("/missing")));
    // answered() reports that a reply came, not that it was a success, so a 404 with its body
    // still counts.
    ASSERT_TRUE(response.answered());
    EXPECT_EQ(*response.status, 404);
    EXPECT_EQ(response.body, "no such page");
}

TEST(HttpClient, FollowsRedirectsOnlyWithinItsScheme) {
    Routes routes;
    const HttpResponse moved = HttpClient::send(make("GET", routes.url("/moved")));
    ASSERT_TRUE(moved.answered());
    EXPECT_EQ(moved.body, "GET ");

    // Following this redirect would read a local file, so the body must not contain that file's
    // text either.
    const HttpResponse toFile = HttpClient::send(make("GET", routes.url("/to-file")));
    EXPECT_FALSE(toFile.answered());
    EXPECT_FALSE(toFile.error.empty());
    EXPECT_EQ(toFile.body.find("root:"), std::string::npos);
}

TEST(HttpClient, RefusesWhatItCannotSendSafely) {
    Routes routes;
    struct Case {
        const char* name;
        HttpRequest request;
    };
    // Each request breaks the header, method or URL rules in one way, and each one must end with
    // no reply and a non-empty error.
    const Case cases[] = {
        {"line break in a value", make("POST", routes.url("/echo"), {{"X-A", "1\r\nX-B: 2"}})},
        {"colon in a name", make("POST", routes.url("/echo"), {{"X-A: 1", "2"}})},
        {"empty name", make("POST", routes.url("/echo"), {{"", "2"}})},
        {"line break in the method", make("GET /echo HTTP/1.1\r\n", routes.url("/echo"))},
        {"file scheme", make("GET", "file:///etc/passwd")},
        {"no scheme", make("GET", "127.0.0.1/echo")},
    };
    for (const Case& c : cases) {
        const HttpResponse response = HttpClient::send(c.request);
        EXPECT_FALSE(response.answered()) << c.name;
        EXPECT_FALSE(response.error.empty()) << c.name;
    }
    // Refusal happens before anything goes out: the server recorded none of the six requests.
    EXPECT_TRUE(routes.seen().empty());
}

TEST(HttpClient, AClosedPortIsAnError) {
    std::string url;
    {
        // Routes goes out of scope at the end of this block and stops its server, so the saved URL
        // points at a port nobody listens on.
        Routes gone;
        url = gone.url("/echo");
    }
    const HttpResponse response = HttpClient::send(make("GET", url));
    EXPECT_FALSE(response.answered());
    EXPECT_FALSE(response.error.empty());
}

TEST(HttpClient, AStopEndsTheExchangeWithoutWaitingForTheHost) {
    testsupport::SilentServer silent;
    std::stop_source stop;
    HttpRequest request = make("POST", silent.url("/upload"));
    request.stop = stop.get_token();
    // request is captured by reference and outlives the future, because get() is called later in
    // this same scope.
    auto sent = std::async(std::launch::async, [&request] { return HttpClient::send(request); });
    // Waits until the silent server holds the request, so the stop lands mid-exchange rather than
    // before sending.
    ASSERT_TRUE(silent.waitForRequests(1));

    stop.request_stop();
    // The host still holds the request: only the stop can end it.
    ASSERT_EQ(sent.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    const HttpResponse response = sent.get();
    EXPECT_FALSE(response.answered());
    EXPECT_EQ(response.error, "stopped before an answer came");

    // Once stopped, nothing more goes out.
    const HttpResponse after = HttpClient::send(request);
    // The token is already stopped, so a second send ends unanswered and the server still counts a
    // single arrival.
    EXPECT_FALSE(after.answered());
    EXPECT_EQ(silent.arrived(), 1);
}

}  // namespace
}  // namespace tolvane::platform
