// A one-thread HTTP server on 127.0.0.1 for tests: answers every GET with a fixed status and
// body, or lets a test write whatever answer it likes (a broken one), and counts the
// requests, remembers the last path and notices when the client hangs up.
//   test::HttpTestServer server(R"({"Time_Booster_Speed": 20})");
//   settings.source = server.Url("/remote_config.json");
//   test::HttpTestServer silent([](test::HttpTestServer::Conn& c) { c.WaitForHangUp(); });
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

namespace vorn::test {

class HttpTestServer {
public:
    // One accepted connection, for a custom answer.
    class Conn {
    public:
        Conn(int fd, const std::atomic<bool>& stop, std::atomic<int>& hangUps)
            : fd_(fd), stop_(stop), hangUps_(hangUps) {}
        // False once the client is gone or the server stops.
        bool Send(const std::string& bytes) {
            size_t done = 0;
            while (done < bytes.size()) {
                if (stop_) return false;
                pollfd p{fd_, POLLOUT, 0};
                if (poll(&p, 1, 20) <= 0) continue;
                ssize_t n = send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
                if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
                if (n <= 0) return false;
                done += static_cast<size_t>(n);
            }
            return true;
        }
        // Sleeps up to the time, returning early (false) when the server stops or the client hangs up.
        bool Pause(int milliseconds) {
            for (int waited = 0; waited < milliseconds; waited += 5) {
                if (stop_ || HungUp(5)) return false;
            }
            return true;
        }
        // Holds the connection open and says nothing until the client hangs up (true) or the server stops.
        bool WaitForHangUp() {
            while (!stop_)
                if (HungUp(20)) return true;
            return false;
        }

    private:
        bool HungUp(int ms) {
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, ms) <= 0) return false;
            char c;
            const ssize_t n = recv(fd_, &c, 1, MSG_DONTWAIT);
            const bool gone = n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR);
            if (gone) ++hangUps_;
            return gone;
        }
        int fd_;
        const std::atomic<bool>& stop_;
        std::atomic<int>& hangUps_;
    };
    using Responder = std::function<void(Conn&)>;

    explicit HttpTestServer(std::string body, int status = 200, bool chunked = false)
        : body_(std::move(body)), status_(status), chunked_(chunked) {
        Start();
    }
    explicit HttpTestServer(Responder responder) : responder_(std::move(responder)) { Start(); }

    void Start() {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        if (fd_ < 0) throw std::runtime_error("socket");
        int one = 1;
        setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        if (bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd_, 8) != 0)
            throw std::runtime_error("bind");
        socklen_t len = sizeof addr;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~HttpTestServer() {
        stop_ = true;
        thread_.join();
        close(fd_);
    }
    // Ends every custom answer under way and accepts no more (from any thread).
    void Stop() { stop_ = true; }
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    int port() const { return port_; }
    std::string Url(const std::string& path = "/remote_config.json") const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    int requests() const { return requests_; }
    // Connections whose client hung up while a custom answer waited or paused.
    int hangUps() const { return hangUps_; }
    std::string lastPath() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return lastPath_;
    }

private:
    void Serve() {
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, 5) <= 0) continue;
            int c = accept(fd_, nullptr, nullptr);
            if (c < 0) continue;
            std::string request;
            char buf[2048];
            while (request.find("\r\n\r\n") == std::string::npos) {
                ssize_t n = recv(c, buf, sizeof buf, 0);
                if (n <= 0) break;
                request.append(buf, static_cast<size_t>(n));
            }
            {
                std::lock_guard<std::mutex> lock(mutex_);
                const size_t a = request.find(' '), b = request.find(' ', a + 1);
                if (a != std::string::npos && b != std::string::npos)
                    lastPath_ = request.substr(a + 1, b - a - 1);
            }
            ++requests_;
            if (responder_) {
                Conn conn(c, stop_, hangUps_);
                responder_(conn);
                close(c);
                continue;
            }
            std::string response =
                "HTTP/1.1 " + std::to_string(status_) + " X\r\nContent-Type: application/json\r\n";
            if (chunked_) {
                const size_t half = body_.size() / 2;
                auto hex = [](size_t n) {
                    char s[32];
                    snprintf(s, sizeof s, "%zx", n);
                    return std::string(s);
                };
                response += "Transfer-Encoding: chunked\r\n\r\n" + hex(half) + "\r\n" +
                            body_.substr(0, half) + "\r\n" + hex(body_.size() - half) + "\r\n" +
                            body_.substr(half) + "\r\n0\r\n\r\n";
            } else {
                response += "Content-Length: " + std::to_string(body_.size()) + "\r\n\r\n" + body_;
            }
            send(c, response.data(), response.size(), MSG_NOSIGNAL);
            close(c);
        }
    }

    std::string body_;
    int status_ = 200;
    bool chunked_ = false;
    Responder responder_;
    std::atomic<int> hangUps_{0};
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> requests_{0};
    mutable std::mutex mutex_;
    std::string lastPath_;
    std::thread thread_;
};

}  // namespace vorn::test
