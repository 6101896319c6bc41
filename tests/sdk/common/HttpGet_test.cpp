#include "sdk/common/HttpGet.h"

#include <gtest/gtest.h>

#include "sdk/HttpTestServer.h"

namespace vorn::sdk {
namespace {

TEST(HttpGetTest, ParsesPlainHttpAddressesOnly) {
    struct Case {
        std::string url;
        bool ok;
        std::string host, port, path;
    };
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
        ASSERT_EQ(ParseHttpUrl(c.url, u), c.ok);
        if (!c.ok) continue;
        EXPECT_EQ(u.host, c.host);
        EXPECT_EQ(u.port, c.port);
        EXPECT_EQ(u.path, c.path);
    }
}

TEST(HttpGetTest, ReadsStatusAndBodyPlainOrChunked) {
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
    test::HttpTestServer missing("nope", 404);
    const HttpResult notFound = HttpGet(missing.Url(), 5);
    ASSERT_TRUE(notFound.ok);
    EXPECT_EQ(notFound.status, 404);

    const HttpResult tooBig = HttpGet(missing.Url(), 5, 2);
    EXPECT_FALSE(tooBig.ok);

    int closedPort = 0;
    {
        test::HttpTestServer gone("x");
        closedPort = gone.port();
    }
    const HttpResult refused = HttpGet("http://127.0.0.1:" + std::to_string(closedPort) + "/", 1);
    EXPECT_FALSE(refused.ok);
    EXPECT_FALSE(refused.error.empty());
}

}  // namespace
}  // namespace vorn::sdk
