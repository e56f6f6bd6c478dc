// The check of downloaded update files before the updater may use them:
// every file must come with a detached Ed25519 signature, a file of its name
// followed by ".sig" among the same update files, made with the key of the
// setting UpdatePublicKey.
#pragma once

#include <string>
#include <vector>

namespace session {

struct UpdateFile {
    std::string name;  // the server's bare name: signatures are paired by it
    std::string path;  // where the file was written
};

enum class UpdateCheck {
    Trusted,
    NoKey,             // no key is set, or it is not a key
    NoFiles,           // nothing but signatures
    MissingSignature,  // a file without its ".sig"
    Unreadable,        // a file or signature that cannot be read
    BadSignature,      // a signature that does not match
};

// Checks the files against the key (64 hexadecimal digits); *why names the
// file and the reason for the log when the result is not Trusted.
UpdateCheck verifyUpdateFiles(const std::vector<UpdateFile>& files, const std::string& publicKeyHex,
                              std::string* why);

// One Ed25519 signature of message under a raw 32-byte key.
bool verifyEd25519(const std::string& publicKey, const std::string& message,
                   const std::string& signature);

}  // namespace session
