/*
 * Tests the HTTP client at two levels: the parsers on fixed strings, then HttpGet against a server
 * on this machine whose answers are scripted per test. The failure tests share ExpectEachFails,
 * which starts a fresh server for each case and looks for a part of the error text. Between them
 * they cover broken framing, oversized bodies, deadlines and cancelling. Throughout, ok means that
 * a whole, well-formed answer arrived, whatever its status code.
 */
#include "sdk/common/HttpGet.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/text/Format.h"
#include "sdk/HttpTestServer.h"

namespace vorn::sdk {
namespace {

using Conn = test::HttpTestServer::Conn;

// A whole answer as the server sent it before closing: the parser the fuzzer feeds.
TEST(HttpGetTest, ParsesAWholeAnswer) {
    struct Case {
        std::string raw;
        bool ok;
        int status;
        std::string bodyOrError;
    };
    // The announced length wins over the bytes present: length 3 with "abcdef" gives "abc".
    // Without a length the body runs to the close, as for "gone". In the chunked answer the pieces
    // of 3 and 2 bytes join to "abcde", and the ";x" after the second size is skipped.
    const std::vector<Case> cases = {
        {"HTTP/1.0 200 OK\r\nContent-Length: 3\r\n\r\nabcdef", true, 200, "abc"},
        {"HTTP/1.1 404 Not Found\r\n\r\ngone", true, 404, "gone"},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n2;x\r\nde\r\n0\r\n\r\n", true, 200,
         "abcde"},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nffffffffffffffff\r\nab", false, 0,
         "response too large"},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", false, 0, "malformed chunk size"},
        {"HTTP/1.0 200 OK\r\nContent-Length: 9\r\n\r\nshort", false, 0,
         "the connection closed before the whole body"},
        {"HTTP/1.0 200 OK\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\nab", false, 0,
         "conflicting content lengths"},
        {"HTTP/1.0 200 OK\r\nContent-Length: 99999999999999999999\r\n\r\n", false, 0, "malformed content length"},
        {"HTTP/1.0 2x0 OK\r\n\r\n", false, 0, "malformed status line"},
        {"HTTP/1.0 200 OK\r\nno colon\r\n\r\n", false, 0, "malformed header"},
        {"HTTP/1.0 200 OK\r\n", false, 0, "the connection closed inside the headers"},
        {"", false, 0, "the connection closed without an answer"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.raw);
        // The limit of 1024 bytes decides the huge chunk size: it is refused as too large,
        // although the data behind it is also cut short.
        const HttpResult r = ParseHttpAnswer(c.raw, 1024);
        EXPECT_EQ(r.ok, c.ok);
        EXPECT_EQ(r.status, c.status);
        // The last column holds the expected body for a good answer and the error text for a bad
        // one.
        EXPECT_EQ(c.ok ? r.body : r.error, c.bodyOrError);
    }
}

TEST(HttpGetTest, ParsesPlainHttpAddressesOnly) {
    struct Case {
        std::string url;
        bool ok;
        std::string host, port, path;
    };
    // A missing port becomes "80" and a missing path "/", while a query stays part of the path.
    // Refused are other schemes, an empty host, ports outside 1 to 65535, user names, and spaces
    // or line breaks in the path, since a line break would add a header line to the request.
    const Case cases[] = {
        {"http://127.0.0.1:8080/rc.json", true, "127.0.0.1", "8080", "/rc.json"},
        {"http://localhost", true, "localhost", "80", "/"},
        {"http://host.example/a/b?x=1", true, "host.example", "80", "/a/b?x=1"},
        {"https://127.0.0.1/rc.json", false, "", "", ""},
        {"ftp://127.0.0.1/rc.json", false, "", "", ""},
        {"http://:80/", false, "", "", ""},
        {"http://127.0.0.1:0/", false, "", "", ""},
        {"http://127.0.0.1:99999/", false, "", "", ""},
        {"http://127.0.0.1/a b", false, "", "", ""},
        {"http://127.0.0.1/a\r\nX-Evil: 1", false, "", "", ""},
        {"http://user@127.0.0.1/", false, "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        HttpUrl u;
        // The parts are compared for accepted addresses only; nothing is expected of u after a
        // refusal.
        ASSERT_EQ(ParseHttpUrl(c.url, u), c.ok);
        if (!c.ok) continue;
        EXPECT_EQ(u.host, c.host);
        EXPECT_EQ(u.port, c.port);
        EXPECT_EQ(u.path, c.path);
    }
}

TEST(HttpGetTest, ReadsStatusAndBodyPlainOrChunked) {
    // Both framings must give the same body, with no chunk sizes left in it.
    for (bool chunked : {false, true}) {
        test::HttpTestServer server(R"({"a": 1, "b": "two"})", 200, chunked);
        const HttpResult r = HttpGet(server.Url("/x.json"), 5);
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(r.status, 200);
        EXPECT_EQ(r.body, R"({"a": 1, "b": "two"})");
        EXPECT_EQ(server.lastPath(), "/x.json");
    }
}

TEST(HttpGetTest, ErrorsAreReportedNotThrown) {
    // A 404 still counts as ok, because the exchange itself worked. Callers must look at the
    // status as well.
    test::HttpTestServer missing("nope", 404);
    const HttpResult notFound = HttpGet(missing.Url(), 5);
    ASSERT_TRUE(notFound.ok);
    EXPECT_EQ(notFound.status, 404);

    // The third argument caps the answer's size: the 4 bytes of "nope" are over the limit of 2.
    const HttpResult tooBig = HttpGet(missing.Url(), 5, 2);
    EXPECT_FALSE(tooBig.ok);

    int closedPort = 0;
    {
        // The inner scope destroys the server, which leaves a port number that was just in use but
        // has no listener. The number has to be read before the scope ends.
        test::HttpTestServer gone("x");
        closedPort = gone.port();
    }
    const HttpResult refused = HttpGet("http://127.0.0.1:" + std::to_string(closedPort) + "/", 1);
    EXPECT_FALSE(refused.ok);
    EXPECT_FALSE(refused.error.empty());
}

// A server that answers well in pieces, with the connection left open after a body of known
// length: the read stops at the announced length instead of waiting for the close.
TEST(HttpGetTest, StopsAtTheAnnouncedLengthAndJoinsPieces) {
    test::HttpTestServer server([](Conn& c) {
        // The first cut falls inside a header name and the second inside the body, so neither may
        // be parsed piece by piece. The length 7 is the 5 bytes of {"a": plus the 2 bytes of 1}.
        c.Send("HTTP/1.1 200 OK\r\nContent-Le");
        c.Pause(20);
        c.Send("ngth: 7\r\n\r\n{\"a\":");
        c.Pause(20);
        c.Send("1}");
        // Keeps the connection open after the body. A client that read until the close would run
        // into its 5 second timeout here.
        c.WaitForHangUp();
    });
    const HttpResult r = HttpGet(server.Url(), 5);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.body, R"({"a":1})");
}

struct BadAnswer {
    const char* name;
    std::function<void(Conn&)> answer;
    const char* error;   // a part of the error text
    double timeout = 5;  // ample for an answer that ends itself, even on a busy machine
};

// Every broken answer ends in an error, whatever the server does next; the ones that never
// end by themselves end by the deadline.
void ExpectEachFails(const std::vector<BadAnswer>& cases) {
    for (const BadAnswer& c : cases) {
        SCOPED_TRACE(c.name);
        // A new server for each case, so that nothing of an earlier connection reaches the next
        // one.
        test::HttpTestServer server(c.answer);
        HttpOptions options;
        options.timeoutSeconds = c.timeout;
        const HttpResult r = HttpGet(server.Url(), options);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(Contains(r.error, c.error)) << r.error;
        // A failed request hands out no partial body, even if some of it had arrived.
        EXPECT_TRUE(r.body.empty());
    }
}

// Adds only the headers. The caller writes the size lines and line ends itself, which lets a case
// get them wrong.
std::string Chunked(const std::string& chunks) {
    return "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + chunks;
}

// 50 MB in pieces, until the client hangs up.
void SendFiftyMegabytes(Conn& c) {
    // Each piece is 2^20 bytes, so 50 of them make 52,428,800. A failed Send means the client has
    // hung up, and the loop stops there.
    const std::string piece(1u << 20, 'x');
    for (int i = 0; i < 50; ++i)
        if (!c.Send(piece)) return;
}

TEST(HttpGetTest, MalformedAnswersFail) {
    // The order of the checks shows in the errors: "hello" closes without any line end, yet is
    // reported as a bad status line and not as unfinished headers. The 20,000 header bytes without
    // a blank line must be given up on, not collected further.
    ExpectEachFails({
        {"garbage status line", [](Conn& c) { c.Send("SPAM/1.1 200 OK\r\n\r\n{}"); },
         "malformed status line"},
        {"garbage without headers", [](Conn& c) { c.Send("hello"); }, "malformed status line"},
        {"four-digit status", [](Conn& c) { c.Send("HTTP/1.1 2000 OK\r\n\r\n{}"); }, "malformed status line"},
        {"endless headers", [](Conn& c) { c.Send("HTTP/1.1 200 OK\r\n" + std::string(20000, 'h')); },
         "no end of the headers"},
        {"bad length", [](Conn& c) { c.Send("HTTP/1.1 200 OK\r\nContent-Length: -5\r\n\r\n{}"); },
         "malformed content length"},
        {"closed at once", [](Conn&) {}, "closed without an answer"},
        {"closed inside the headers", [](Conn& c) { c.Send("HTTP/1.1 200 OK\r\nContent-"); },
         "closed inside the headers"},
        {"closed inside the body",
         [](Conn& c) { c.Send("HTTP/1.1 200 OK\r\nContent-Length: 20\r\n\r\n{\"a\":"); },
         "closed before the whole body"},
    });
}

TEST(HttpGetTest, BadChunkSizesFail) {
    // The big sizes aim at 64-bit wrap-around. fffffffffffffffe plus 2 for the line end would wrap
    // to 0, and ffffffffffffffff plus the 3 bytes already read would wrap to 2, so both could slip
    // under a limit checked after adding. 10000000000000003 has 17 digits; cut to 64 bits it would
    // be 3, which fits "abc" exactly. In the case with size 2, the "c" stands where the line end
    // is due.
    ExpectEachFails({
        {"chunk size near 2^64", [](Conn& c) { c.Send(Chunked("fffffffffffffffe\r\nabc\r\n0\r\n\r\n")); },
         "response too large"},
        {"chunk size 2^64 - 1",
         [](Conn& c) { c.Send(Chunked("3\r\nabc\r\nffffffffffffffff\r\nx\r\n0\r\n\r\n")); },
         "response too large"},
        {"chunk size too long", [](Conn& c) { c.Send(Chunked("10000000000000003\r\nabc\r\n0\r\n\r\n")); },
         "malformed chunk size"},
        {"negative chunk size", [](Conn& c) { c.Send(Chunked("-1\r\nabc\r\n0\r\n\r\n")); },
         "malformed chunk size"},
        {"chunk size not hex", [](Conn& c) { c.Send(Chunked("zz\r\nabc\r\n0\r\n\r\n")); },
         "malformed chunk size"},
        {"chunk longer than the data", [](Conn& c) { c.Send(Chunked("40\r\nabc\r\n0\r\n\r\n")); },
         "malformed chunked body"},
        {"chunk without its line end", [](Conn& c) { c.Send(Chunked("2\r\nabc\r\n0\r\n\r\n")); },
         "malformed chunked body"},
        {"no last chunk", [](Conn& c) { c.Send(Chunked("3\r\nabc\r\n")); }, "malformed chunked body"},
    });
}

TEST(HttpGetTest, FiftyMegabyteBodiesFail) {
    // The same 50 MB arrive under each framing: with a length, until the close, and as one chunk,
    // whose hex size 3200000 is also 52,428,800. The cases set no size limit, so the default one
    // has to stop them.
    ExpectEachFails({
        {"announced",
         [](Conn& c) {
             if (c.Send("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(50u << 20) + "\r\n\r\n"))
                 SendFiftyMegabytes(c);
         },
         "response too large"},
        {"until the close",
         [](Conn& c) {
             if (c.Send("HTTP/1.1 200 OK\r\n\r\n")) SendFiftyMegabytes(c);
         },
         "response too large"},
        {"one chunk",
         [](Conn& c) {
             if (c.Send(Chunked("3200000\r\n"))) SendFiftyMegabytes(c);
         },
         "response too large"},
    });
}

TEST(HttpGetTest, AnswersThatNeverEndStopAtTheDeadline) {
    ExpectEachFails({
        {"silent server", [](Conn& c) { c.WaitForHangUp(); }, "timed out", 0.2},
        {"silent after the headers",
         [](Conn& c) {
             c.Send("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n{");
             c.WaitForHangUp();
         },
         "timed out", 0.2},
        // A byte every 50 ms keeps each read short; only the whole request's limit ends it. The
        // drip gives up after 4 s, so a client without that limit fails on the text instead.
        {"slow drip",
         [](Conn& c) {
             // The answer is 17 + 60 + 6 = 83 bytes, which at 50 ms each takes a little over 4 s.
             // With a limit of 0.2 s the client sees only the first few bytes.
             const std::string answer = "HTTP/1.1 200 OK\r\n" + std::string(60, 'X') + "\r\n\r\n{}";
             for (char ch : answer)
                 if (!c.Send(std::string(1, ch)) || !c.Pause(50)) return;
         },
         "timed out", 0.2},
    });
}

TEST(HttpGetTest, ACancelledRequestHangsUpAtItsNextWait) {
    test::HttpTestServer server([](Conn& c) { c.WaitForHangUp(); });
    std::atomic<bool> cancel{false};
    HttpOptions options;
    // An hour, so that only the cancel flag can end the request while the test runs.
    options.timeoutSeconds = 3600;
    options.cancel = &cancel;
    // HttpGet blocks this thread, so a second one sets the flag, and only once the server has
    // counted the request. Set earlier, the flag could stop the call before it ever waited on the
    // server.
    std::thread stopper([&] {
        while (server.requests() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        cancel = true;
    });
    const HttpResult r = HttpGet(server.Url(), options);
    // Joined before the checks, since the thread uses the server and the flag by reference.
    stopper.join();
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "cancelled");
}

}  // namespace
}  // namespace vorn::sdk
