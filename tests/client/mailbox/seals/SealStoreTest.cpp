/*
 * Runs the seal store on a temporary folder of its own per test and checks both its answers and
 * what it leaves on disk: seal.xml, its backup seal-bak.xml and the image files under Seal. A test
 * opens the store on the program path first, since add answers NoList without a loaded list.
 * Images to add are written beside the list by source(), and the expected stored bytes are worked
 * out by scrambled(). Where lasting effect matters, a second store is opened on the same folder
 * and must find the same seals.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "client/mailbox/seals/SealStore.h"
#include "client/shell/KeySettings.h"
#include "platform/win32/Paths.h"
#include "tests/support/TempFolder.h"

namespace {

using testsupport::TempFolder;

// Compared byte for byte with the file a first open writes, so spacing and attribute order count.
const char kTemplate[] =
    "<?xml version=\"1.0\" encoding=\"GB2312\"?><Config><MarkManager "
    "Password=\"\"></MarkManager></Config>";

// XORs the first 1024 bytes with the repeating key and leaves the rest alone. A shorter image is
// changed over its whole length, and a second pass gives the plain bytes back.
std::string scrambled(std::string bytes) {
    const std::string key = KeySettings::fileHeadKey();
    for (size_t i = 0; i < bytes.size() && i < 1024; ++i)
        bytes[i] = char(bytes[i] ^ key[i % key.size()]);
    return bytes;
}

// The bytes run 3, 10, 17 and so on, and repeat only after 256, so moved or swapped bytes show.
// They form no real bitmap, and add takes them all the same.
std::string image(size_t size) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = char(i * 7 + 3);
    return bytes;
}

class SealStoreTest : public ::testing::Test {
  protected:
    std::string program() const { return vplat::systemPath(m_dir.path()); }
    // Writes the bytes into the temporary folder itself, not into Seal, and returns the path in
    // the system form that add takes.
    std::string source(const std::string& name, const std::string& bytes) const {
        m_dir.write(name, bytes);
        return vplat::systemPath(m_dir.file(name));
    }
    TempFolder m_dir;
};

TEST_F(SealStoreTest, FirstUseWritesTemplateAndBackup) {
    SealStore store;
    ASSERT_TRUE(store.open(program()));
    EXPECT_EQ(m_dir.read("seal.xml"), kTemplate);
    EXPECT_TRUE(m_dir.exists("seal-bak.xml"));
    EXPECT_TRUE(std::filesystem::is_directory(m_dir.file("Seal")));
    EXPECT_TRUE(store.captions().empty());
}

TEST_F(SealStoreTest, AddStoresScrambledHeadAndListsTheSeal) {
    // 3000 bytes reach past the 1024 that are scrambled, so both the changed head and the plain
    // tail can be checked.
    const std::string plain = image(3000);
    // The name's GBK bytes are spelled out because the file name and the xml are compared byte by
    // byte.
    const std::string gbkName = "\xb9\xab\xd5\xc2";  // 公章
    SealStore store;
    ASSERT_TRUE(store.open(program()));
    ASSERT_EQ(store.add("公章", source("in.bmp", plain)), SealStore::AddResult::Added);

    const std::string stored =
        testsupport::readBytes(vplat::osPath(program() + "\\Seal\\" + gbkName));
    EXPECT_EQ(stored, scrambled(plain));
    EXPECT_EQ(stored.substr(1024), plain.substr(1024));
    EXPECT_NE(stored.substr(0, 1024), plain.substr(0, 1024));
    const std::string xml = m_dir.read("seal.xml");
    EXPECT_NE(xml.find("encoding=\"GB2312\""), std::string::npos);
    EXPECT_NE(xml.find("<Mark Caption=\"" + gbkName + "\" FileName=\"" + gbkName + "\""),
              std::string::npos)
        << xml;
    EXPECT_EQ(store.imagePath(0), program() + "\\Seal\\" + gbkName);

    // A new store has only the disk to go by, so this shows that the caption was saved and not
    // merely held in memory.
    SealStore again;
    ASSERT_TRUE(again.open(program()));
    ASSERT_EQ(again.captions().size(), 1u);
    EXPECT_EQ(again.captions()[0], gbkName);
}

TEST_F(SealStoreTest, DeleteRemovesEntryAndFile) {
    SealStore store;
    ASSERT_TRUE(store.open(program()));
    ASSERT_EQ(store.add("a", source("a.bmp", image(10))), SealStore::AddResult::Added);
    ASSERT_EQ(store.add("b", source("b.bmp", image(10))), SealStore::AddResult::Added);
    ASSERT_EQ(store.remove(0), SealStore::RemoveResult::Removed);
    EXPECT_FALSE(m_dir.exists("Seal/a"));
    EXPECT_TRUE(m_dir.exists("Seal/b"));
    // Indexes close up after a removal: b was at 1 and is now at 0.
    EXPECT_EQ(store.imagePath(0), program() + "\\Seal\\b");
    EXPECT_EQ(m_dir.read("seal.xml").find("Caption=\"a\""), std::string::npos);
    // One seal is left, so 5 is past the end and must be refused without touching the list.
    EXPECT_EQ(store.remove(5), SealStore::RemoveResult::NoSuchSeal);
}

TEST_F(SealStoreTest, UnwritableListRecordsNothingAndKeepsTheImage) {
    SealStore store;
    ASSERT_TRUE(store.open(program()));
    ASSERT_EQ(store.add("a", source("a.bmp", image(10))), SealStore::AddResult::Added);
    // A folder where seal.xml was: every save fails.
    std::filesystem::remove(m_dir.file("seal.xml"));
    std::filesystem::create_directory(m_dir.file("seal.xml"));
    EXPECT_EQ(store.add("b", source("b.bmp", image(10))), SealStore::AddResult::SaveFailed);
    // The failed add must not leave its image behind without an entry in the list.
    EXPECT_FALSE(m_dir.exists("Seal/b"));
    EXPECT_EQ(store.captions().size(), 1u);
    // The removal fails at saving as well, so both the image and its entry have to stay.
    EXPECT_EQ(store.remove(0), SealStore::RemoveResult::SaveFailed);
    EXPECT_TRUE(m_dir.exists("Seal/a"));
    EXPECT_EQ(store.captions().size(), 1u);
    // The held list no longer matches a file: it takes no more changes.
    EXPECT_EQ(store.add("c", source("c.bmp", image(10))), SealStore::AddResult::NoList);
}

TEST_F(SealStoreTest, DamagedListFallsBackToBackupAndStaysUntouched) {
    {
        // This first store only creates seal.xml and its backup, and is gone before the list is
        // damaged.
        SealStore store;
        ASSERT_TRUE(store.open(program()));
    }
    // The text breaks off inside a tag, so it does not parse as XML.
    m_dir.write("seal.xml", "<Config><Mark");
    SealStore store;
    ASSERT_TRUE(store.open(program()));
    ASSERT_EQ(store.add("x", source("x.bmp", image(50))), SealStore::AddResult::Added);
    // The new seal goes into the backup, and the damaged file keeps its bytes. The next open
    // therefore falls back to the backup again and finds the seal there.
    EXPECT_EQ(m_dir.read("seal.xml"), "<Config><Mark");
    EXPECT_NE(m_dir.read("seal-bak.xml").find("Caption=\"x\""), std::string::npos);

    SealStore again;
    ASSERT_TRUE(again.open(program()));
    ASSERT_EQ(again.captions().size(), 1u);
    EXPECT_EQ(again.captions()[0], "x");
    EXPECT_EQ(m_dir.read("seal.xml"), "<Config><Mark");
}

TEST_F(SealStoreTest, NeitherFileLoadsGivesNoList) {
    m_dir.write("seal.xml", "broken");
    // With the backup broken too there is nothing to fall back on: open fails, and add must refuse
    // before it copies the image.
    m_dir.write("seal-bak.xml", "broken");
    SealStore store;
    EXPECT_FALSE(store.open(program()));
    EXPECT_EQ(store.add("x", source("x.bmp", image(5))), SealStore::AddResult::NoList);
    EXPECT_FALSE(m_dir.exists("Seal/x"));
}

TEST_F(SealStoreTest, RefusesCaptionsThatAreNoPlainNewName) {
    SealStore store;
    ASSERT_TRUE(store.open(program()));
    ASSERT_EQ(store.add("taken", source("t.bmp", image(5))), SealStore::AddResult::Added);
    // One valid image serves all the refused captions and the accepted one after them, so a
    // refusal can only come from the caption.
    const std::string src = source("s.bmp", image(5));
    for (const char* caption : {"", ".", "..", "..\\up", "a/b", "a\\b", "c:x", "a\x01", "taken"})
        EXPECT_EQ(store.add(caption, src), SealStore::AddResult::BadCaption) << caption;
    // A trail byte 0x5C is part of a character, not a separator.
    EXPECT_EQ(store.add("\x95\x5c", src), SealStore::AddResult::Added);
    // Only "taken" and the two-byte name are listed.
    EXPECT_EQ(store.captions().size(), 2u);
    EXPECT_FALSE(m_dir.exists("up"));
}

TEST_F(SealStoreTest, FileNameThatIsNoBareNameGivesNoImage) {
    // The first entry has no FileName, and the second climbs out of Seal to a file in the program
    // folder. Both must give an empty path.
    m_dir.write("seal.xml",
                "<?xml version=\"1.0\" encoding=\"GB2312\"?><Config><MarkManager Password=\"\">"
                "<Mark Caption=\"none\"/><Mark Caption=\"up\" FileName=\"..\\account.xml\"/>"
                "</MarkManager></Config>");
    m_dir.write("account.xml", "keep");
    SealStore store;
    ASSERT_TRUE(store.open(program()));
    EXPECT_EQ(store.imagePath(0), "");
    EXPECT_EQ(store.imagePath(1), "");
    // The entry can still be removed, but the file its name points to has to survive.
    EXPECT_EQ(store.remove(1), SealStore::RemoveResult::Removed);
    EXPECT_EQ(m_dir.read("account.xml"), "keep");
}

TEST_F(SealStoreTest, SealsPastSlot999HaveNoPath) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"GB2312\"?><Config><MarkManager>";
    // 1001 entries fill the slots 0 to 1000. All are listed as captions, but 999 is the last that
    // gets a path, and another add answers Full.
    for (int i = 0; i < 1001; ++i)
        xml += "<Mark Caption=\"s" + std::to_string(i) + "\" FileName=\"s" + std::to_string(i) +
               "\"/>";
    m_dir.write("seal.xml", xml + "</MarkManager></Config>");
    SealStore store;
    ASSERT_TRUE(store.open(program()));
    EXPECT_EQ(store.captions().size(), 1001u);
    EXPECT_EQ(store.imagePath(999), program() + "\\Seal\\s999");
    EXPECT_EQ(store.imagePath(1000), "");
    EXPECT_EQ(store.add("new", source("n.bmp", image(5))), SealStore::AddResult::Full);
}

TEST_F(SealStoreTest, ReadingGivesPlainCopyAndLeavesStoredFile) {
    const std::string plain = image(2000);
    SealStore store;
    ASSERT_TRUE(store.open(program()));
    ASSERT_EQ(store.add("r", source("r.bmp", plain)), SealStore::AddResult::Added);
    const std::string before = m_dir.read("Seal/r");
    std::string seen, plainPath;
    // The callback gets the path of a plain copy that is gone once readSealImage returns, so the
    // bytes have to be read inside it.
    EXPECT_TRUE(readSealImage(store.imagePath(0), [&](const std::string& path) {
        plainPath = vplat::osPath(path);
        seen = testsupport::readBytes(plainPath);
        return true;
    }));
    EXPECT_EQ(seen, plain);
    EXPECT_FALSE(std::filesystem::exists(plainPath));
    EXPECT_EQ(m_dir.read("Seal/r"), before);
    // The callback's own false is handed back. With a missing file the answer is false although
    // that callback would say true.
    EXPECT_FALSE(readSealImage(store.imagePath(0), [](const std::string&) { return false; }));
    EXPECT_EQ(m_dir.read("Seal/r"), before);
    EXPECT_FALSE(
        readSealImage(program() + "\\Seal\\missing", [](const std::string&) { return true; }));
}

}  // namespace
