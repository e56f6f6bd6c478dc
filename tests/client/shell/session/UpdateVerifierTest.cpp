/*
 * Runs session::verifyUpdateFiles on files in a temporary folder, signed with freshly made Ed25519
 * keys, and checks the verdict. A signature is an entry of its own in the list, named after its
 * file plus ".sig" and made over that file's bytes. The tests build the list with put and signedBy
 * and hand it to check with a public key in hex, which leaves the verifier's reason in why.
 */
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <memory>

#include "client/shell/session/UpdateVerifier.h"
#include "tests/client/shell/session/SigningKey.h"
#include "tests/support/TempFolder.h"

namespace {

using session::UpdateCheck;
using session::UpdateFile;

class UpdateVerifierTest : public ::testing::Test {
  protected:
    UpdateFile put(const std::string& name, const std::string& bytes) {
        dir.write(name, bytes);
        return UpdateFile{name, dir.file(name)};
    }
    UpdateFile signedBy(const sessiontest::SigningKey& k, const std::string& name,
                        const std::string& bytes) {
        return put(name + ".sig", k.sign(bytes));
    }
    // Clears the reason first, so that text left by an earlier call cannot satisfy an expectation
    // about this one.
    UpdateCheck check(const std::vector<UpdateFile>& files, const std::string& keyHex) {
        why.clear();
        return session::verifyUpdateFiles(files, keyHex, &why);
    }

    testsupport::TempFolder dir;
    sessiontest::SigningKey key;
    std::string why;
};

TEST_F(UpdateVerifierTest, EveryFileSignedIsTrusted) {
    const auto files = {put("Velmora_new", "program"), signedBy(key, "Velmora_new", "program"),
                        put("notes.txt", "text"), signedBy(key, "notes.txt", "text")};
    EXPECT_EQ(check(files, key.publicHex()), UpdateCheck::Trusted) << why;
}

TEST_F(UpdateVerifierTest, RefusalsNameTheirReason) {
    sessiontest::SigningKey other;
    const UpdateFile program = put("Velmora_new", "program");
    const UpdateFile good = signedBy(key, "Velmora_new", "program");
    EXPECT_EQ(check({program, good}, ""), UpdateCheck::NoKey);
    // The length fits a 32-byte key, but z is no hex digit, so this counts as having no key.
    EXPECT_EQ(check({program, good}, std::string(64, 'z')), UpdateCheck::NoKey);
    EXPECT_EQ(check({program}, key.publicHex()), UpdateCheck::MissingSignature);
    EXPECT_NE(why.find("Velmora_new"), std::string::npos);
    EXPECT_EQ(check({program, good}, other.publicHex()), UpdateCheck::BadSignature);
    // Written under the same name, while the signature in good still covers "program".
    const UpdateFile tampered = put("Velmora_new", "program!");
    EXPECT_EQ(check({tampered, good}, key.publicHex()), UpdateCheck::BadSignature);
    // A signature alone is not a file to verify, so the list counts as empty.
    EXPECT_EQ(check({good}, key.publicHex()), UpdateCheck::NoFiles);
    // The signature has the full 64 bytes; what fails is reading "gone", which was never written.
    EXPECT_EQ(check({UpdateFile{"gone", dir.file("gone")}, put("gone.sig", std::string(64, 'x'))},
                    key.publicHex()),
              UpdateCheck::Unreadable);
    // Five bytes instead of 64: a malformed signature gives the same verdict as a wrong one.
    const UpdateFile shortSig = put("a.sig", "short");
    EXPECT_EQ(check({put("a", "x"), shortSig}, key.publicHex()), UpdateCheck::BadSignature);
}

TEST_F(UpdateVerifierTest, OneUnsignedFileRefusesTheWholeUpdate) {
    const auto files = {put("Velmora_new", "program"), signedBy(key, "Velmora_new", "program"),
                        put("extra.dll", "library")};
    EXPECT_EQ(check(files, key.publicHex()), UpdateCheck::MissingSignature);
}

}  // namespace
