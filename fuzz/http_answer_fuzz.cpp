// The HTTP answer parser (status line, headers, lengths, chunked bodies) and the URL split.
#include "fuzz/FuzzSupport.h"
#include "sdk/common/HttpGet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vorn;
    const std::string_view text = fuzz::Text(data, size);
    (void)sdk::ParseHttpAnswer(text, 1u << 16);
    sdk::HttpUrl url;
    (void)sdk::ParseHttpUrl(std::string(text), url);
    return 0;
}
