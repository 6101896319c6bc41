/*
 * Turns bytes into Base64 text and back, and runs AES in CBC mode, through OpenSSL's EVP
 * functions. The functions keep no state between calls and hand results over as byte strings, so
 * encrypted output can go straight into the Base64 encoder and decoded text straight into
 * decryption. Decoding and AES report a failure through an empty optional and the caller's error
 * string; encoding has no failure result.
 */
#include "framework/data/CipherCore.h"

#include <openssl/err.h>
#include <openssl/evp.h>

#include <algorithm>
#include <climits>
#include <memory>

namespace vorn::cipher {

namespace {

// The AES block size in bytes, which is also the most that PKCS#7 padding can add.
constexpr size_t kBlock = 16;

bool IsBase64Char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

// The oldest queued OpenSSL error as text, and an empty queue afterwards.
std::string OpenSslMessage(const char* fallback) {
    // This takes the oldest entry off the queue; clearing the rest keeps them from being reported
    // as the cause of a later failure.
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0) return fallback;
    char buf[256];
    ERR_error_string_n(code, buf, sizeof buf);
    return buf;
}

struct CtxFree {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};

}  // namespace

std::string Base64Encode(std::string_view bytes) {
    std::string out;
    // EVP_EncodeBlock takes an int length; encode in slices that keep every call in range.
    constexpr size_t kSlice = 3 * 1024 * 1024;
    out.reserve((bytes.size() + 2) / 3 * 4 + 1);
    // The slice length is a multiple of 3, so only the last slice can end in '=' and the pieces
    // join into one valid text.
    for (size_t pos = 0; pos < bytes.size(); pos += kSlice) {
        const size_t n = std::min(kSlice, bytes.size() - pos);
        const size_t at = out.size();
        out.resize(at + (n + 2) / 3 * 4 + 1);  // room for the NUL it writes
        const int written =
            EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data() + at),
                            reinterpret_cast<const unsigned char*>(bytes.data() + pos), static_cast<int>(n));
        // Drops the NUL again, so that the next slice starts right behind the last character.
        out.resize(at + static_cast<size_t>(written));
    }
    return out;
}

std::optional<std::string> Base64Decode(std::string_view text, std::string& error) {
    if (text.size() % 4 != 0) {
        error = "Base64 length " + std::to_string(text.size()) + " is not a multiple of 4";
        return std::nullopt;
    }
    if (text.size() > static_cast<size_t>(INT_MAX)) {
        error = "Base64 text too long";
        return std::nullopt;
    }
    size_t padding = 0;
    if (!text.empty() && text.back() == '=')
        padding = text.size() >= 2 && text[text.size() - 2] == '=' ? 2 : 1;
    // EVP_DecodeBlock tolerates white space at the ends, so the alphabet is checked here first. A
    // surplus '=' fails too: "A===" counts as padding 2 and is refused at offset 1.
    for (size_t i = 0; i < text.size() - padding; ++i) {
        if (!IsBase64Char(text[i])) {
            error = "invalid Base64 character at offset " + std::to_string(i);
            return std::nullopt;
        }
    }
    // Sized for whole groups, padding included: "QQ==" first decodes to 3 bytes and is cut to 1 at
    // the end.
    std::string out(text.size() / 4 * 3, '\0');
    if (text.empty()) return out;
    const int n =
        EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                        reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (n < 0 || static_cast<size_t>(n) != out.size()) {
        ERR_clear_error();
        error = "malformed Base64 text";
        return std::nullopt;
    }
    // EVP_DecodeBlock counts the '=' padding as zero bytes.
    out.resize(out.size() - padding);
    return out;
}

std::optional<std::string> AesCbc(bool encrypt, std::string_view key, std::string_view iv,
                                  std::string_view data, std::string& error) {
    const EVP_CIPHER* type = key.size() == 16   ? EVP_aes_128_cbc()
                             : key.size() == 32 ? EVP_aes_256_cbc()
                                                : nullptr;
    if (!type) {
        error = "AES key must be 16 or 32 bytes, got " + std::to_string(key.size());
        return std::nullopt;
    }
    // OpenSSL gets the key and IV as bare pointers and reads as many bytes as the cipher needs, so
    // a shorter view would be read past its end.
    if (static_cast<int>(key.size()) != EVP_CIPHER_get_key_length(type) ||
        static_cast<int>(iv.size()) != EVP_CIPHER_get_iv_length(type)) {
        error = "AES IV must be " + std::to_string(EVP_CIPHER_get_iv_length(type)) + " bytes, got " +
                std::to_string(iv.size());
        return std::nullopt;
    }
    // OpenSSL counts in int, and the output may be one block longer than the input.
    if (data.size() > static_cast<size_t>(INT_MAX) - kBlock) {
        error = "data too long";
        return std::nullopt;
    }
    // Errors left by earlier OpenSSL calls on this thread would otherwise be reported as this
    // call's.
    ERR_clear_error();
    std::unique_ptr<EVP_CIPHER_CTX, CtxFree> ctx(EVP_CIPHER_CTX_new());
    if (!ctx || EVP_CipherInit_ex2(ctx.get(), type, reinterpret_cast<const unsigned char*>(key.data()),
                                   reinterpret_cast<const unsigned char*>(iv.data()), encrypt ? 1 : 0,
                                   nullptr) != 1) {
        error = OpenSslMessage("cipher initialisation failed");
        return std::nullopt;
    }
    std::string out(data.size() + kBlock, '\0');
    int n = 0;
    if (EVP_CipherUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &n,
                         reinterpret_cast<const unsigned char*>(data.data()),
                         static_cast<int>(data.size())) != 1) {
        error = OpenSslMessage("cipher update failed");
        return std::nullopt;
    }
    int tail = 0;
    // Encrypting, this writes the padded last block; decrypting, it checks and strips the padding,
    // and fails if that is malformed or the data is not whole blocks.
    if (EVP_CipherFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()) + n, &tail) != 1) {
        error = OpenSslMessage(encrypt ? "encryption failed" : "bad decrypt");
        return std::nullopt;
    }
    // For 20 bytes to encrypt, the buffer holds 36, the update writes 16 and the final step 16,
    // leaving 32.
    out.resize(static_cast<size_t>(n + tail));
    return out;
}

}  // namespace vorn::cipher
