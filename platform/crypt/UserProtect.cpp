/*
 * Seals short byte strings with AES-256-GCM under a random key kept in a file of the user, and
 * opens them again. Sealing and opening both fetch the key through userKey, which reads the key
 * file, or creates it when it is missing, and then keeps the key in memory. One mutex guards that
 * cached key and the folder setting; the cipher work runs outside it on a local copy. Changing the
 * folder drops the cached key, so the next use goes back to a file. On failure the caller gets
 * false and an empty output string.
 */
#include "platform/crypt/UserProtect.h"

#include <errno.h>
#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <memory>
#include <mutex>

#include "platform/win32/FileUtil.h"
#include "platform/win32/Folders.h"

namespace vplat {
namespace {

constexpr size_t kKeySize = 32;
// This is OpenSSL's default nonce length for GCM, so the code never sets one on the context;
// another size would need that extra call.
constexpr size_t kNonceSize = 12;
constexpr size_t kTagSize = 16;
// Sealed form: magic, nonce, tag, cipher text. The magic is also the
// authenticated data, so a changed magic fails like any other change.
constexpr char kMagic[4] = {'V', 'P', 'R', '1'};
// 4 + 12 + 16 = 32 bytes, which is also the whole sealed size of an empty text.
constexpr size_t kHeadSize = sizeof kMagic + kNonceSize + kTagSize;
constexpr const char* kKeyFileName = "user.key";

using Key = std::array<unsigned char, kKeySize>;

// Guards the three variables below. Functions whose names end in Locked expect the caller to hold
// it already; it is not recursive, so they must not lock it again.
std::mutex g_mutex;
std::string g_folder;  // "" : the default
bool g_haveKey = false;
Key g_key{};

std::string folderLocked() {
    return g_folder.empty() ? dataFolder() : g_folder;
}

// Loops because read may return fewer bytes than asked for. A file that ends early counts as a
// failure, and an interrupted call is repeated.
bool readAll(int fd, unsigned char* out, size_t size) {
    size_t done = 0;
    while (done < size) {
        const ssize_t n = read(fd, out + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Missing is the only result that leads to a new key. A file that exists but is Refused is left in
// place, since replacing it would make everything sealed with it unreadable.
enum class KeyRead { Ok, Missing, Refused };

// A key file is taken only when it is a regular file of the user, readable by
// nobody else, of exactly the key's size.
KeyRead readKeyFile(const std::string& path, Key* key) {
    // O_NOFOLLOW makes a symbolic link at this path fail to open, which counts as Refused.
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? KeyRead::Missing : KeyRead::Refused;
    struct stat st;
    // The checks use the open descriptor, not the path, so they apply to the very file that is
    // read. The mask 077 covers group and others: mode 0640 leaves 040 and is refused.
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() &&
              (st.st_mode & 077) == 0 && st.st_size == static_cast<off_t>(kKeySize);
    ok = ok && readAll(fd, key->data(), kKeySize);
    close(fd);
    return ok ? KeyRead::Ok : KeyRead::Refused;
}

// Flushes the folder entry so that a newly linked name can survive a crash. Errors are ignored, as
// the key is usable either way.
void syncFolder(const std::string& folder) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

// Writes a new key beside the target and links it in: link() never replaces
// an existing file, so of two processes making a key at once one wins and the
// other reads the winner's key.
KeyRead createKeyFile(const std::string& folder, const std::string& path, Key* key) {
    Key fresh;
    if (RAND_bytes(fresh.data(), static_cast<int>(fresh.size())) != 1)
        return KeyRead::Refused;
    std::string temp = folder + "/.user.key.XXXXXX";
    // mkstemp fills in the X characters in place. The temporary file shares the target's folder
    // because a hard link cannot cross file systems.
    const int fd = mkstemp(temp.data());
    if (fd < 0)
        return KeyRead::Refused;
    // The key is flushed before it is linked, so the final name never stands for a half-written
    // file.
    const bool written =
        fchmod(fd, 0600) == 0 && detail::writeAll(fd, fresh.data(), fresh.size()) && fsync(fd) == 0;
    const bool closed = close(fd) == 0;
    if (!written || !closed) {
        unlink(temp.c_str());
        return KeyRead::Refused;
    }
    const int linked = link(temp.c_str(), path.c_str());
    // Saved at once, because unlink and syncFolder may overwrite errno before it is examined.
    const int linkErrno = errno;
    unlink(temp.c_str());
    syncFolder(folder);
    if (linked != 0)
        return linkErrno == EEXIST ? readKeyFile(path, key) : KeyRead::Refused;
    *key = fresh;
    OPENSSL_cleanse(fresh.data(), fresh.size());
    return KeyRead::Ok;
}

// Needs g_mutex held. The key is cached only after a successful read or creation, so a failed
// attempt is tried afresh at the next call.
bool userKeyLocked(Key* key) {
    if (g_haveKey) {
        *key = g_key;
        return true;
    }
    const std::string folder = folderLocked();
    if (!detail::makeFolders(folder, 0700))
        return false;
    const std::string path = folder + "/" + kKeyFileName;
    KeyRead result = readKeyFile(path, key);
    if (result == KeyRead::Missing)
        result = createKeyFile(folder, path, key);
    if (result != KeyRead::Ok)
        return false;
    g_key = *key;
    g_haveKey = true;
    return true;
}

bool userKey(Key* key) {
    std::lock_guard<std::mutex> lock(g_mutex);
    return userKeyLocked(key);
}

// Lets the smart pointer free the cipher context on every way out of the functions below.
struct CipherFree {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherPtr = std::unique_ptr<EVP_CIPHER_CTX, CipherFree>;

const unsigned char* bytesOf(std::string_view s) {
    return reinterpret_cast<const unsigned char*>(s.data());
}

}  // namespace

// Each call draws a new random nonce, so sealing the same text twice gives different bytes. GCM
// depends on a nonce not being used again with the same key.
bool protectForUser(std::string_view clear, std::string* outProtected) {
    if (!outProtected)
        return false;
    outProtected->clear();
    Key key;
    if (!userKey(&key))
        return false;
    std::string sealed(kHeadSize + clear.size(), '\0');
    auto* out = reinterpret_cast<unsigned char*>(sealed.data());
    std::memcpy(out, kMagic, sizeof kMagic);
    unsigned char* nonce = out + sizeof kMagic;
    unsigned char* tag = nonce + kNonceSize;
    unsigned char* body = tag + kTagSize;
    CipherPtr ctx(EVP_CIPHER_CTX_new());
    int len = 0;
    // The update with a null output feeds in the magic as authenticated data: the tag covers it,
    // but it is not encrypted.
    bool ok = ctx && RAND_bytes(nonce, static_cast<int>(kNonceSize)) == 1 &&
              EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce) == 1 &&
              EVP_EncryptUpdate(ctx.get(), nullptr, &len,
                                reinterpret_cast<const unsigned char*>(kMagic), sizeof kMagic) == 1;
    if (ok && !clear.empty())
        ok = EVP_EncryptUpdate(ctx.get(), body, &len, bytesOf(clear),
                               static_cast<int>(clear.size())) == 1;
    // The tag exists only once the encryption is finished, so it is fetched last and written into
    // the gap left for it in the head.
    ok = ok && EVP_EncryptFinal_ex(ctx.get(), body + clear.size(), &len) == 1 &&
         EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, tag) == 1;
    // Stands before the result check so that the local key is wiped on success and failure alike.
    OPENSSL_cleanse(key.data(), key.size());
    if (!ok)
        return false;
    *outProtected = std::move(sealed);
    return true;
}

// The size is tested first, so the comparison has its four bytes and unprotectForUser can subtract
// kHeadSize without wrapping below zero.
bool looksProtectedForUser(std::string_view bytes) {
    return bytes.size() >= kHeadSize && std::memcmp(bytes.data(), kMagic, sizeof kMagic) == 0;
}

bool unprotectForUser(std::string_view protectedBytes, std::string* outClear) {
    if (!outClear)
        return false;
    outClear->clear();
    if (!looksProtectedForUser(protectedBytes))
        return false;
    Key key;
    if (!userKey(&key))
        return false;
    const unsigned char* in = bytesOf(protectedBytes);
    const unsigned char* nonce = in + sizeof kMagic;
    const unsigned char* tag = nonce + kNonceSize;
    const unsigned char* body = tag + kTagSize;
    const size_t bodySize = protectedBytes.size() - kHeadSize;
    // Decryption goes into a local string, which reaches the caller only after the tag has
    // matched.
    std::string clear(bodySize, '\0');
    auto* out = reinterpret_cast<unsigned char*>(clear.data());
    CipherPtr ctx(EVP_CIPHER_CTX_new());
    int len = 0;
    bool ok = ctx &&
              EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce) == 1 &&
              EVP_DecryptUpdate(ctx.get(), nullptr, &len,
                                reinterpret_cast<const unsigned char*>(kMagic), sizeof kMagic) == 1;
    if (ok && bodySize > 0)
        ok = EVP_DecryptUpdate(ctx.get(), out, &len, body, static_cast<int>(bodySize)) == 1;
    // The final call compares the tag, so the tag must be set before it. Until it succeeds, the
    // decrypted bytes are unverified.
    ok = ok &&
         EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagSize,
                             const_cast<unsigned char*>(tag)) == 1 &&
         EVP_DecryptFinal_ex(ctx.get(), out + bodySize, &len) == 1;
    OPENSSL_cleanse(key.data(), key.size());
    if (!ok) {
        OPENSSL_cleanse(clear.data(), clear.size());
        return false;
    }
    *outClear = std::move(clear);
    return true;
}

std::string cryptKeyFolder() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return folderLocked();
}

void setCryptKeyFolder(const std::string& osFolder) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_folder = osFolder;
    // Without this reset the old folder's key would stay in use. Data sealed under that key opens
    // again only when a folder holding the same key is set.
    g_haveKey = false;
    OPENSSL_cleanse(g_key.data(), g_key.size());
}

}  // namespace vplat
