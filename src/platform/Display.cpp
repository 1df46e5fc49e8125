#include "platform/Display.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>

namespace tolvane::platform {

namespace {

// How long a display server on another host has to answer.
constexpr int kRemoteMilliseconds = 1000;

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Whether something listens on a local socket; `abstract` names one in
// Linux's abstract namespace, which X servers open beside their file.
bool localSocketAnswers(std::string_view path, bool abstract) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::size_t offset = abstract ? 1 : 0;
    if (path.empty() || path.size() + offset >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path + offset, path.data(), path.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size());
    const bool answers = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0;
    ::close(fd);
    return answers;
}

bool remoteSocketAnswers(const std::string& host, int port) {
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return false;
    bool answers = false;
    for (addrinfo* at = found; at && !answers; at = at->ai_next) {
        const int fd = ::socket(at->ai_family, at->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, at->ai_protocol);
        if (fd < 0) continue;
        if (::connect(fd, at->ai_addr, at->ai_addrlen) == 0) {
            answers = true;
        } else if (errno == EINPROGRESS) {
            pollfd waiting{fd, POLLOUT, 0};
            int error = 0;
            socklen_t size = sizeof error;
            answers = ::poll(&waiting, 1, kRemoteMilliseconds) == 1 &&
                      ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
        }
        ::close(fd);
    }
    ::freeaddrinfo(found);
    return answers;
}

// DISPLAY is [host]:number[.screen]; a local server listens on
// /tmp/.X11-unix/X<number>, one elsewhere on TCP port 6000 + number, and a
// host that is a path names the server's socket itself.
bool xServerAnswers(const std::string& display) {
    const std::size_t colon = display.rfind(':');
    if (colon == std::string::npos) return false;
    const std::string host = display.substr(0, colon);
    if (!host.empty() && host.front() == '/') return localSocketAnswers(host, false);
    std::string number = display.substr(colon + 1);
    number = number.substr(0, number.find('.'));
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos || number.size() > 5)
        return false;
    if (host.empty() || host == "unix") {
        const std::string socket = "/tmp/.X11-unix/X" + number;
        return localSocketAnswers(socket, true) || localSocketAnswers(socket, false);
    }
    return remoteSocketAnswers(host, 6000 + std::stoi(number));
}

// WAYLAND_DISPLAY is a socket's path, or its name in XDG_RUNTIME_DIR.
bool waylandServerAnswers(const std::string& display) {
    if (display.empty()) return false;
    if (display.front() == '/') return localSocketAnswers(display, false);
    const std::string runtime = environment("XDG_RUNTIME_DIR");
    return !runtime.empty() && localSocketAnswers(runtime + "/" + display, false);
}

// Whether Qt can start the platform a QT_QPA_PLATFORM entry names ("xcb",
// "wayland", "offscreen", with options after a colon).
bool platformAvailable(std::string_view entry) {
    const std::string_view name = entry.substr(0, entry.find(':'));
    if (name == "xcb") return xServerAnswers(environment("DISPLAY"));
    if (name.rfind("wayland", 0) == 0) return waylandServerAnswers(environment("WAYLAND_DISPLAY"));
    // offscreen, minimal, vnc, linuxfb, eglfs: no display server needed.
    return !name.empty();
}

}  // namespace

bool displayAvailable() {
    // A list is tried in its order; one that starts is enough.
    const std::string platforms = environment("QT_QPA_PLATFORM");
    if (!platforms.empty()) {
        for (std::size_t start = 0; start <= platforms.size();) {
            const std::size_t end = std::min(platforms.find(';', start), platforms.size());
            if (platformAvailable(std::string_view(platforms).substr(start, end - start))) return true;
            start = end + 1;
        }
        return false;
    }
    return waylandServerAnswers(environment("WAYLAND_DISPLAY")) || xServerAnswers(environment("DISPLAY"));
}

}  // namespace tolvane::platform
