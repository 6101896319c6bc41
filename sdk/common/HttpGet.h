// A small blocking HTTP/1.0 GET over POSIX sockets, for the stand-ins' fetches. Blocking:
// call it from a worker thread, never from the main thread.
//   HttpResult r = HttpGet("http://127.0.0.1:8080/remote_config.json", 5.0);
//   if (r.ok && r.status == 200) Use(r.body);
// Plain http only (a stand-in talks to local test servers); redirects are not followed.
#pragma once

#include <cstddef>
#include <string>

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

// timeoutSeconds bounds the connection and each read; bodies above maxBytes fail.
HttpResult HttpGet(const std::string& url, double timeoutSeconds, size_t maxBytes = 4u << 20);

}  // namespace vorn::sdk
