#include "sdk/common/HttpGet.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <optional>
#include <utility>

#include "engine/text/Format.h"

namespace vorn::sdk {
namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t kMaxHeadBytes = 16384;
constexpr int kCancelCheckMs = 50;

// Letters, digits, dots and hyphens only. The host is copied into the Host header, so a space or
// line break must not get through; bracketed IPv6 literals are refused as well.
bool ValidHost(const std::string& h) {
    if (h.empty()) return false;
    for (char c : h)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-')) return false;
    return true;
}

// Owns one descriptor and closes it on every way out, including the early returns of HttpGet. It
// cannot be copied, since two owners would close the same number twice; Release() hands the
// descriptor on and leaves -1, which the destructor skips.
class Socket {
public:
    explicit Socket(int fd) : fd_(fd) {}
    ~Socket() {
        if (fd_ >= 0) close(fd_);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int fd() const { return fd_; }
    int Release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

// The one clock of a request.
class Deadline {
public:
    Deadline(double seconds, const std::atomic<bool>* cancel) : cancel_(cancel) {
        // Beyond a day is as good as no limit; the clamp keeps the conversion in range.
        const double s = std::isfinite(seconds) ? std::clamp(seconds, 0.0, 86400.0) : 0.0;
        // The end is a fixed point on the steady clock, so successive waits share one allowance
        // and a change of the system time does not move it. NaN would pass through the clamp,
        // hence the finite test before it.
        end_ = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s));
    }
    bool Cancelled() const { return cancel_ && cancel_->load(std::memory_order_relaxed); }
    // Waits for the events on fd until they come, the deadline passes or the request is
    // cancelled; the error text when it did not come.
    std::optional<std::string> Wait(int fd, short events) const {
        // Sleeps in slices of at most kCancelCheckMs so that a cancel is noticed soon: with 120 ms
        // left it polls for 50, 50 and about 20 ms. An expired slice or an interrupting signal
        // just goes round again, with the remaining time worked out anew.
        for (;;) {
            if (Cancelled()) return "cancelled";
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end_ - Clock::now()).count();
            if (left <= 0) return "timed out";
            pollfd p{fd, events, 0};
            const int n = poll(&p, 1, static_cast<int>(std::min<long long>(left, kCancelCheckMs)));
            if (n > 0) return std::nullopt;  // ready, or an error the next call reports
            if (n < 0 && errno != EINTR) return "poll failed";
        }
    }

private:
    Clock::time_point end_;
    const std::atomic<bool>* cancel_;
};

// Exactly 1 to 16 hex digits, nothing else.
bool ParseHexSize(std::string_view text, uint64_t& out) {
    // Sixteen digits are the most that fit 64 bits, so the sum below cannot overflow. "1a" gives 1
    // * 16 + 10 = 26.
    if (text.empty() || text.size() > 16) return false;
    out = 0;
    for (char c : text) {
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return false;
        out = out * 16 + static_cast<uint64_t>(d);
    }
    return true;
}

// Chunked bodies (a server may send them even to an HTTP/1.0 client). Every size is checked
// against what is left of the input and of the allowance before it is used.
std::optional<std::string> Dechunk(const std::string& in, size_t maxOut, std::string& out) {
    out.clear();
    size_t pos = 0;
    while (true) {
        // Each round takes a size line, that many bytes and a closing line break. For "4", CRLF,
        // "Wiki", CRLF the size line ends at 1, the data starts at 3, and the next size line
        // starts at 9. Anything after a semicolon on the size line is an extension and is ignored.
        const size_t eol = in.find("\r\n", pos);
        if (eol == std::string::npos) return "malformed chunked body";
        std::string_view sizeText(in.data() + pos, eol - pos);
        if (auto semi = sizeText.find(';'); semi != std::string_view::npos)
            sizeText = sizeText.substr(0, semi);
        while (!sizeText.empty() && (sizeText.back() == ' ' || sizeText.back() == '\t'))
            sizeText.remove_suffix(1);
        uint64_t size = 0;
        if (!ParseHexSize(sizeText, size)) return "malformed chunk size";
        pos = eol + 2;
        if (size == 0) return std::nullopt;  // trailers, if any, are of no interest
        // Written as a subtraction because a huge size added to out.size() could wrap around. out
        // never grows past maxOut, so the difference cannot wrap either.
        if (size > maxOut - out.size()) return "response too large";
        const size_t n = static_cast<size_t>(size);
        // The chunk and its closing line break must both be there, so the append and the
        // comparison below stay inside the input.
        if (in.size() - pos < n + 2) return "malformed chunked body";
        out.append(in, pos, n);
        pos += n;
        if (in.compare(pos, 2, "\r\n") != 0) return "malformed chunked body";
        pos += 2;
    }
}

// "HTTP/<digit>.<digit> <three digits>" then a space or the line end.
bool ParseStatusLine(std::string_view line, int& status) {
    // Twelve characters is the shortest valid line, "HTTP/1.1 200"; the check also makes the fixed
    // indexes below valid.
    if (line.size() < 12 || line.substr(0, 5) != "HTTP/") return false;
    if (!std::isdigit(static_cast<unsigned char>(line[5])) || line[6] != '.' ||
        !std::isdigit(static_cast<unsigned char>(line[7])) || line[8] != ' ')
        return false;
    for (size_t i = 9; i < 12; ++i)
        if (!std::isdigit(static_cast<unsigned char>(line[i]))) return false;
    if (line.size() > 12 && line[12] != ' ') return false;
    status = (line[9] - '0') * 100 + (line[10] - '0') * 10 + (line[11] - '0');
    return status >= 100 && status <= 599;
}

struct Head {
    int status = 0;
    bool chunked = false;
    std::optional<uint64_t> contentLength;
};

// Takes the text before the blank line. Names and values are lowered first, since header names are
// case-insensitive; headers other than the two that frame the body are skipped, though each line
// needs a colon.
std::optional<std::string> ParseHead(std::string_view head, Head& out) {
    const size_t firstEnd = head.find("\r\n");
    if (!ParseStatusLine(head.substr(0, firstEnd), out.status)) return "malformed status line";
    size_t pos = firstEnd == std::string_view::npos ? head.size() : firstEnd + 2;
    while (pos < head.size()) {
        size_t end = head.find("\r\n", pos);
        if (end == std::string_view::npos) end = head.size();
        const std::string_view line = head.substr(pos, end - pos);
        pos = end + 2;
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos) return "malformed header";
        const std::string name = ToLower(line.substr(0, colon));
        const std::string value = ToLower(Trim(line.substr(colon + 1)));
        if (name == "transfer-encoding") {
            if (Contains(value, "chunked")) out.chunked = true;
        } else if (name == "content-length") {
            uint64_t n = 0;
            // Digits only, so a sign or a list is refused. Nineteen digits stay below the 64-bit
            // limit, so the sum cannot overflow.
            if (value.empty() || value.size() > 19 ||
                !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; }))
                return "malformed content length";
            for (char c : value) n = n * 10 + static_cast<uint64_t>(c - '0');
            // A repeated header with the same number is accepted; two different ones leave the end
            // of the body undecided.
            if (out.contentLength && *out.contentLength != n) return "conflicting content lengths";
            out.contentLength = n;
        }
    }
    return std::nullopt;
}

HttpResult Fail(std::string why) {
    HttpResult r;
    r.error = std::move(why);
    return r;
}

// The body once the connection is done with: decoded, cut to its length, checked.
HttpResult Finish(const Head& head, std::string body, size_t maxBodyBytes) {
    HttpResult r;
    r.status = head.status;
    // Chunked framing takes precedence over a content length. With a length alone, a shorter body
    // is an error and surplus bytes are cut off; with neither, the body is everything up to the
    // close.
    if (head.chunked) {
        std::string plain;
        if (auto e = Dechunk(body, maxBodyBytes, plain)) return Fail(*e);
        body = std::move(plain);
    } else if (head.contentLength) {
        if (body.size() < *head.contentLength) return Fail("the connection closed before the whole body");
        body.resize(static_cast<size_t>(*head.contentLength));
    }
    if (body.size() > maxBodyBytes) return Fail("response too large");
    r.body = std::move(body);
    // Means that the body arrived whole, not that the server agreed: a 404 gets here too, so
    // callers must look at status as well.
    r.ok = true;
    return r;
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
    HttpOptions o;
    o.timeoutSeconds = timeoutSeconds;
    o.maxBodyBytes = maxBytes;
    return HttpGet(url, o);
}

HttpResult HttpGet(const std::string& url, const HttpOptions& options) {
    HttpUrl u;
    if (!ParseHttpUrl(url, u)) return Fail("not an http:// address");
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (int e = getaddrinfo(u.host.c_str(), u.port.c_str(), &hints, &found); e != 0)
        return Fail(std::string("cannot resolve the host: ") + gai_strerror(e));

    const Deadline deadline(options.timeoutSeconds, options.cancel);
    std::optional<Socket> sock;
    std::string why = "cannot connect";
    for (addrinfo* a = found; a && !sock; a = a->ai_next) {
        Socket s(socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol));
        if (s.fd() < 0) continue;
        if (connect(s.fd(), a->ai_addr, a->ai_addrlen) != 0) {
            if (errno != EINPROGRESS) continue;
            // A non-blocking connect is still under way here; the socket turns writable when it
            // has succeeded or failed, and SO_ERROR below tells which. A refused address moves on
            // to the next one.
            if (auto e = deadline.Wait(s.fd(), POLLOUT)) {
                why = *e;
                break;  // the time is spent: no other address gets a chance
            }
            int err = 0;
            socklen_t len = sizeof err;
            if (getsockopt(s.fd(), SOL_SOCKET, SO_ERROR, &err, &len) != 0 || err != 0) continue;
        }
        sock.emplace(s.Release());
    }
    // Reached on success and failure alike, because the loop above leaves by break and not by
    // return; a return there would leak the list.
    freeaddrinfo(found);
    if (!sock) return Fail(why);
    const int fd = sock->fd();

    const std::string request = "GET " + u.path + " HTTP/1.0\r\nHost: " + u.host +
                                "\r\nAccept: application/json\r\nConnection: close\r\n\r\n";
    size_t sent = 0;
    while (sent < request.size()) {
        // May take only part of the request, hence the running count. MSG_NOSIGNAL turns a closed
        // connection into an error instead of a SIGPIPE, which would end the process by default.
        const ssize_t n = send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
            if (auto e = deadline.Wait(fd, POLLOUT)) return Fail(*e);
            continue;
        }
        return Fail("cannot send the request");
    }

    // A chunked body carries its framing: allow room for it, the decoded body is checked again.
    const size_t maxRaw = options.maxBodyBytes + options.maxBodyBytes / 2 + 4096;
    std::string response;
    std::optional<Head> head;
    size_t bodyAt = 0;
    char buffer[8192];
    bool closed = false;
    while (!closed) {
        // Stops at the announced length without waiting for the server to close; a length of 0
        // ends the loop as soon as the head is parsed.
        if (head && head->contentLength && response.size() - bodyAt >= *head->contentLength) break;
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n == 0) {
            closed = true;
        } else if (n < 0) {
            if (errno == EINTR) continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK) return Fail("read failed");
            if (auto e = deadline.Wait(fd, POLLIN)) return Fail(*e);
            continue;
        } else {
            const size_t before = response.size();
            response.append(buffer, static_cast<size_t>(n));
            if (!head) {
                // The blank line may be split between two reads, so the search steps back three
                // bytes: with 100 bytes before this read it starts at 97 and finds an end whose
                // last byte has just arrived.
                const size_t from = before >= 3 ? before - 3 : 0;
                const size_t end = response.find("\r\n\r\n", from);
                if (end == std::string::npos) {
                    if (response.size() > kMaxHeadBytes)
                        return Fail("malformed response: no end of the headers");
                    continue;
                }
                Head h;
                if (auto e = ParseHead(std::string_view(response).substr(0, end), h)) return Fail(*e);
                // Refuses on the announced length alone, before the rest of the body is read.
                if (h.contentLength && *h.contentLength > options.maxBodyBytes)
                    return Fail("response too large");
                head = h;
                bodyAt = end + 4;
            }
            // Checked after each read, so a body without a declared length cannot grow without
            // bound.
            if (response.size() - bodyAt > (head->chunked ? maxRaw : options.maxBodyBytes))
                return Fail("response too large");
        }
    }
    if (!head) {
        if (response.empty()) return Fail("the connection closed without an answer");
        if (response.compare(0, 5, "HTTP/") != 0) return Fail("malformed status line");
        return Fail("the connection closed inside the headers");
    }

    return Finish(*head, response.substr(bodyAt), options.maxBodyBytes);
}

// Needs no socket: the whole answer is passed in, as if the server had closed after its last byte.
// The error texts match those of HttpGet, so both have to change together.
HttpResult ParseHttpAnswer(std::string_view response, size_t maxBodyBytes) {
    const size_t end = response.find("\r\n\r\n");
    if (end == std::string_view::npos) {
        if (response.empty()) return Fail("the connection closed without an answer");
        if (response.substr(0, 5) != "HTTP/") return Fail("malformed status line");
        return Fail("the connection closed inside the headers");
    }
    if (end > kMaxHeadBytes) return Fail("malformed response: no end of the headers");
    Head h;
    if (auto e = ParseHead(response.substr(0, end), h)) return Fail(*e);
    if (h.contentLength && *h.contentLength > maxBodyBytes) return Fail("response too large");
    return Finish(h, std::string(response.substr(end + 4)), maxBodyBytes);
}

}  // namespace vorn::sdk
