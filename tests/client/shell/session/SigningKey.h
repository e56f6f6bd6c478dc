// An Ed25519 key pair made for one test, as the operator's signing tool would
// hold it.
#pragma once

#include <openssl/evp.h>

#include <cstdio>
#include <memory>
#include <string>

namespace sessiontest {

// Owns one EVP_PKEY handle. Copying is deleted because two owners would free the same handle in
// their destructors.
class SigningKey {
  public:
    SigningKey() {
        std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(
            EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr), EVP_PKEY_CTX_free);
        EVP_PKEY_keygen_init(ctx.get());
        // Keygen creates a new key object only because m_key is still null here.
        EVP_PKEY_keygen(ctx.get(), &m_key);
    }
    ~SigningKey() { EVP_PKEY_free(m_key); }
    SigningKey(const SigningKey&) = delete;
    SigningKey& operator=(const SigningKey&) = delete;

    // Gives the 32 raw key bytes as 64 hex digits, the form in which verifyUpdateFiles takes its
    // key.
    std::string publicHex() const {
        unsigned char raw[32];
        size_t n = sizeof raw;
        EVP_PKEY_get_raw_public_key(m_key, raw, &n);
        std::string hex;
        for (size_t i = 0; i < n; ++i) {
            // Room for two digits and the terminating null. The %02x keeps a leading zero, so byte
            // 0x0a gives "0a" and not "a".
            char two[3];
            std::snprintf(two, sizeof two, "%02x", raw[i]);
            hex += two;
        }
        return hex;
    }
    std::string sign(const std::string& message) const {
        std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(),
                                                                    EVP_MD_CTX_free);
        // Ed25519 does its own hashing, so the digest argument has to be null and the message is
        // signed in one call.
        EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, m_key);
        unsigned char sig[64];
        size_t n = sizeof sig;
        EVP_DigestSign(ctx.get(), sig, &n, reinterpret_cast<const unsigned char*>(message.data()),
                       message.size());
        // A signature may contain null bytes, so the string is built from the length.
        return std::string(reinterpret_cast<char*>(sig), n);
    }

  private:
    EVP_PKEY* m_key = nullptr;
};

}  // namespace sessiontest
