// A small blocking HTTP/1.0 GET over POSIX sockets, for the stand-ins' fetches. Blocking:
// call it from a worker thread, never from the main thread.
//   HttpResult r = HttpGet("http://127.0.0.1:8080/remote_config.json", 5.0);
//   if (r.ok && r.status == 200) Use(r.body);
// Plain http only (a stand-in talks to local test servers); redirects are not followed.
//
// Whatever the server does, a request ends by its deadline: one time limit covers the
// connection, the request, the headers and the body (a server dripping a byte at a time does
// not keep it alive). Host names are resolved before the clock starts and that lookup cannot
// be interrupted; callers that must not wait on it keep a deadline of their own. A body above
// the size limit, a status line that is not "HTTP/x.y NNN", a chunk size that is not hex or
// exceeds what is left, and a connection closed before the announced length all fail.
#pragma once

#include <atomic>
#include <cstddef>
#include <string>
#include <string_view>

namespace vorn::sdk {

struct HttpResult {
    bool ok = false;  // a response was read (any status)
    int status = 0;
    std::string body;
    std::string error;  // why not ok
};

struct HttpUrl {
    std::string host, port, path;
};
// Splits "http://host[:port][/path]"; false for another scheme or a malformed address.
bool ParseHttpUrl(const std::string& url, HttpUrl& out);

struct HttpOptions {
    double timeoutSeconds = 5.0;     // the whole request, from the connection to the last byte
    size_t maxBodyBytes = 4u << 20;  // bodies above this fail
    // Set by another thread: the request stops at its next wait (within about 50 ms).
    const std::atomic<bool>* cancel = nullptr;
};

HttpResult HttpGet(const std::string& url, const HttpOptions& options);
// The answer a server sent before closing the connection, as HttpGet reads it.
HttpResult ParseHttpAnswer(std::string_view response, size_t maxBodyBytes = 4u << 20);
HttpResult HttpGet(const std::string& url, double timeoutSeconds, size_t maxBytes = 4u << 20);

}  // namespace vorn::sdk
