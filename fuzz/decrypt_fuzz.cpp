// Decryption of cache texts (Base64, AES-256-CBC, PKCS#7 padding), and a round trip.
#include "framework/data/CryptoHelper.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vorn;
    fuzz::Quiet();
    const std::string_view text = fuzz::Text(data, size);
    (void)CryptoHelper::Decrypt(text, "fuzz");
    if (auto cipher = CryptoHelper::Encrypt(text)) {
        auto back = CryptoHelper::Decrypt(*cipher);
        if (!back || *back != text) __builtin_trap();  // a round trip must give the text back
    }
    return 0;
}
