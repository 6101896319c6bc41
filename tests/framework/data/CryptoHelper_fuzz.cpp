// libFuzzer target: CryptoHelper::Decrypt of arbitrary text (Base64 parsing, AES-CBC and
// padding checks). Properties: no crash or sanitizer report; whatever decrypts survives an
// encrypt-decrypt round trip. (The cipher text itself need not come back byte for byte: Base64
// with non-zero unused bits in its last group, "wz==" for "ww==", decodes to the same bytes.)
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/core/Log.h"
#include "framework/data/CryptoHelper.h"
#include "framework/data/CryptoSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        vorn::Log::AddSink([](vorn::LogLevel, std::string_view) {});
        // Test values only; the build's own settings live in content.
        return vorn::CryptoSettings::Set(
            {"0123456789abcdef0123456789abcdef", "fedcba9876543210", "abcdefghijklmnop"});
    }();
    if (!ready) std::abort();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto plain = vorn::CryptoHelper::Decrypt(text);
    if (!plain) return 0;
    const auto cipher = vorn::CryptoHelper::Encrypt(*plain);
    if (!cipher) std::abort();
    const auto back = vorn::CryptoHelper::Decrypt(*cipher);
    if (!back || *back != *plain) std::abort();
    return 0;
}
