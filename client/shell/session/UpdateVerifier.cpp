/*
 * Decides whether a list of update files may be used, by pairing each file with its detached
 * signature and checking the pair with OpenSSL. verifyUpdateFiles turns the hexadecimal key into
 * raw bytes, then walks the list; for a file that is not itself a signature it finds the partner
 * by name, reads both whole into memory and calls verifyEd25519. The first failure ends the walk
 * with its own result and text, so one bad file refuses the whole list. No state is kept between
 * calls.
 */
#include "client/shell/session/UpdateVerifier.h"

#include <openssl/evp.h>

#include <cstdio>
#include <memory>

#include "platform/win32/Files.h"

namespace session {
namespace {

constexpr const char* kSignatureSuffix = ".sig";

// The size test must come first: for a text shorter than the ending the subtraction would wrap
// around.
bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Two digits make one byte, so "0aff" becomes 0x0A 0xFF. Empty input succeeds with no bytes, so
// the caller has to check the length itself.
bool hexToBytes(const std::string& hex, std::string* bytes) {
    if (hex.size() % 2 != 0)
        return false;
    bytes->clear();
    for (size_t i = 0; i < hex.size(); i += 2) {
        unsigned value = 0;
        if (std::sscanf(hex.c_str() + i, "%2x", &value) != 1)
            return false;
        bytes->push_back(static_cast<char>(value));
    }
    return true;
}

// Opened in binary mode because a signature covers the exact bytes, and a text mode could
// translate line ends.
bool readWhole(const std::string& path, std::string* bytes) {
    FILE* f = vplat::openFile(path, "rb");
    if (!f)
        return false;
    bytes->clear();
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes->append(buffer, n);
    // fread returns 0 at the end and on an error alike; only ferror tells them apart, and it must
    // be asked before fclose.
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

// The first match wins when a name occurs twice. The result points into files, so it holds only
// while that vector is unchanged.
const UpdateFile* findByName(const std::vector<UpdateFile>& files, const std::string& name) {
    for (const UpdateFile& f : files)
        if (f.name == name)
            return &f;
    return nullptr;
}

}  // namespace

bool verifyEd25519(const std::string& publicKey, const std::string& message,
                   const std::string& signature) {
    if (publicKey.size() != 32 || signature.size() != 64)
        return false;
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                    reinterpret_cast<const unsigned char*>(publicKey.data()),
                                    publicKey.size()),
        EVP_PKEY_free);
    if (!key)
        return false;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    // The digest argument stays null because Ed25519 does its own hashing; OpenSSL then takes the
    // message only in one call.
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    // Only 1 means a match; OpenSSL reports a mismatch as 0 and may report other errors as
    // negative values, so a plain truth test would be wrong.
    return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.data()),
                            signature.size(),
                            reinterpret_cast<const unsigned char*>(message.data()),
                            message.size()) == 1;
}

UpdateCheck verifyUpdateFiles(const std::vector<UpdateFile>& files, const std::string& publicKeyHex,
                              std::string* why) {
    std::string key;
    if (!hexToBytes(publicKeyHex, &key) || key.size() != 32) {
        *why = "no update key is set";
        return UpdateCheck::NoKey;
    }
    int checked = 0;
    for (const UpdateFile& file : files) {
        // Without this skip a signature would need a ".sig.sig" of its own.
        if (endsWith(file.name, kSignatureSuffix))
            continue;
        const UpdateFile* signature = findByName(files, file.name + kSignatureSuffix);
        if (!signature) {
            *why = file.name + " has no signature";
            return UpdateCheck::MissingSignature;
        }
        std::string message, sig;
        if (!readWhole(file.path, &message) || !readWhole(signature->path, &sig)) {
            *why = file.name + " or its signature cannot be read";
            return UpdateCheck::Unreadable;
        }
        if (!verifyEd25519(key, message, sig)) {
            *why = file.name + " does not match its signature";
            return UpdateCheck::BadSignature;
        }
        ++checked;
    }
    // An empty list or one of signatures alone gets here without a single check, and must not
    // count as a success.
    if (checked == 0) {
        *why = "the update holds no file but signatures";
        return UpdateCheck::NoFiles;
    }
    return UpdateCheck::Trusted;
}

}  // namespace session
