#include "sdk/common/HttpGet.h"

#include <netdb.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>

#include "engine/text/Format.h"

namespace vorn::sdk {
namespace {

bool ValidHost(const std::string& h) {
    if (h.empty()) return false;
    for (char c : h)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-')) return false;
    return true;
}

// Chunked bodies (a server may send them even to an HTTP/1.0 client).
bool Dechunk(const std::string& in, std::string& out) {
    out.clear();
    size_t pos = 0;
    while (true) {
        const size_t eol = in.find("\r\n", pos);
        if (eol == std::string::npos) return false;
        std::string sizeText = in.substr(pos, eol - pos);
        if (auto semi = sizeText.find(';'); semi != std::string::npos) sizeText.resize(semi);
        size_t size = 0;
        try {
            size_t used = 0;
            size = std::stoul(sizeText, &used, 16);
            if (used == 0) return false;
        } catch (...) {
            return false;
        }
        pos = eol + 2;
        if (size == 0) return true;
        if (pos + size > in.size()) return false;
        out.append(in, pos, size);
        pos += size + 2;
    }
}

}  // namespace

bool ParseHttpUrl(const std::string& url, HttpUrl& out) {
    const std::string scheme = "http://";
    if (url.compare(0, scheme.size(), scheme) != 0) return false;
    std::string rest = url.substr(scheme.size());
    const size_t slash = rest.find('/');
    std::string hostPort = rest.substr(0, slash);
    out.path = slash == std::string::npos ? "/" : rest.substr(slash);
    for (char c : out.path)
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f) return false;  // no header injection
    const size_t colon = hostPort.rfind(':');
    out.host = hostPort.substr(0, colon);
    out.port = colon == std::string::npos ? "80" : hostPort.substr(colon + 1);
    int port = 0;
    if (!ValidHost(out.host) || !ParseInt(out.port, port) || port <= 0 || port > 65535) return false;
    return true;
}

HttpResult HttpGet(const std::string& url, double timeoutSeconds, size_t maxBytes) {
    HttpResult r;
    HttpUrl u;
    if (!ParseHttpUrl(url, u)) {
        r.error = "not an http:// address";
        return r;
    }
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (int e = getaddrinfo(u.host.c_str(), u.port.c_str(), &hints, &found); e != 0) {
        r.error = std::string("cannot resolve the host: ") + gai_strerror(e);
        return r;
    }
    timeval tv{};
    tv.tv_sec = static_cast<time_t>(timeoutSeconds);
    tv.tv_usec = static_cast<suseconds_t>((timeoutSeconds - static_cast<double>(tv.tv_sec)) * 1e6);
    int fd = -1;
    for (addrinfo* a = found; a; a = a->ai_next) {
        fd = socket(a->ai_family, a->ai_socktype, a->ai_protocol);
        if (fd < 0) continue;
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
        if (connect(fd, a->ai_addr, a->ai_addrlen) == 0) break;
        close(fd);
        fd = -1;
    }
    freeaddrinfo(found);
    if (fd < 0) {
        r.error = "cannot connect";
        return r;
    }
    const std::string request = "GET " + u.path + " HTTP/1.0\r\nHost: " + u.host +
                                "\r\nAccept: application/json\r\nConnection: close\r\n\r\n";
    size_t sent = 0;
    while (sent < request.size()) {
        ssize_t n = send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            close(fd);
            r.error = "cannot send the request";
            return r;
        }
        sent += static_cast<size_t>(n);
    }
    std::string response;
    char buffer[8192];
    while (true) {
        ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            close(fd);
            r.error = errno == EAGAIN || errno == EWOULDBLOCK ? "timed out" : "read failed";
            return r;
        }
        response.append(buffer, static_cast<size_t>(n));
        if (response.size() > maxBytes + 16384) {
            close(fd);
            r.error = "response too large";
            return r;
        }
    }
    close(fd);

    const size_t headEnd = response.find("\r\n\r\n");
    if (headEnd == std::string::npos || response.compare(0, 5, "HTTP/") != 0) {
        r.error = "malformed response";
        return r;
    }
    const size_t sp = response.find(' ');
    if (sp == std::string::npos || sp > headEnd || !ParseInt(response.substr(sp + 1, 3), r.status)) {
        r.error = "malformed status line";
        return r;
    }
    const std::string head = ToLower(response.substr(0, headEnd));
    std::string body = response.substr(headEnd + 4);
    if (Contains(head, "\r\ntransfer-encoding: chunked")) {
        std::string plain;
        if (!Dechunk(body, plain)) {
            r.error = "malformed chunked body";
            return r;
        }
        body = std::move(plain);
    }
    if (body.size() > maxBytes) {
        r.error = "response too large";
        return r;
    }
    r.body = std::move(body);
    r.ok = true;
    return r;
}

}  // namespace vorn::sdk
