/*
 * Checks FilePack, which keeps many files in two: a data file with their bytes end to end, and an
 * index giving each one's name, offset and length. The tests compare both files with literal
 * bytes, reopen packs to see what reached the disk, and then disturb them with damaged indexes,
 * shortened data, names that lead out of the target folder and file steps that fail. A pack gets
 * its data path before its index is opened or loaded, because loading checks the items against the
 * data. The program's operator new is replaced here to measure allocations.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "client/mailbox/store/FilePack.h"
#include "platform/win32/Files.h"
#include "platform/win32/Paths.h"
#include "tests/client/mailbox/store/PauseClock.h"
#include "tests/support/TempFolder.h"

// The largest single allocation while g_tracking is set: a damaged index must
// not make the reader ask for more than the file holds.
namespace {
// Set only around load(), so that allocations of the test itself and of gtest do not count. Both
// variables are atomic because the replaced operator new serves all threads of the program.
std::atomic<bool> g_tracking{false};
std::atomic<size_t> g_largest{0};
}  // namespace

void* operator new(size_t size) {
    if (g_tracking && size > g_largest)
        g_largest = size;
    // malloc(0) may return null, but operator new must not, so a request for 0 bytes asks for 1.
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
// The pair is malloc and free throughout.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept {
    std::free(p);
}
// The compiler may call this sized form instead of the plain one; it too must free what malloc
// gave.
void operator delete(void* p, size_t) noexcept {
    std::free(p);
}
#pragma GCC diagnostic pop

namespace {

using namespace std::string_literals;

// The Part of a pack's index for a 5-byte file "a" and a 3-byte file "b".
const std::string kHead =
    "\x05\0\0\0"s + "1.0.0" + "\x0c\0\0\0"s + "VELMORA PACK" + "\x04\0\0\0\x02\0\0\0"s;
// The name comes after its 4-byte little-endian length; then follow three integers, each after its
// own length of 4. The last two are offset and length: 0 and 5 here, 5 and 3 for "b". The s suffix
// keeps the zero bytes that would otherwise end the literal.
const std::string kItemA = "\x01\0\0\0"s + "a" + "\x04\0\0\0\x01\0\0\0"s + "\x04\0\0\0\x00\0\0\0"s +
                           "\x04\0\0\0\x05\0\0\0"s;
const std::string kItemB = "\x01\0\0\0"s + "b" + "\x04\0\0\0\x01\0\0\0"s + "\x04\0\0\0\x05\0\0\0"s +
                           "\x04\0\0\0\x03\0\0\0"s;

class FilePackTest : public ::testing::Test {
  protected:
    std::string path(const std::string& name) const { return vplat::systemPath(m_dir.file(name)); }
    // A pack "p" in the folder, loaded.
    void openPack(FilePack& pack) {
        pack.setDataPath(path("p.dat").c_str());
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_TRUE(pack.open(path("p.index").c_str()));
    }
    void addBytes(FilePack& pack, const char* name, const std::string& bytes) {
        // Each call overwrites the same source file, so the pack must have taken the bytes by the
        // time addFile returns.
        m_dir.write("source", bytes);
        ASSERT_TRUE(pack.addFile(name, path("source").c_str())) << name;
    }

    testsupport::TempFolder m_dir;
    mailboxtest::PauseClock m_clock;
};

TEST_F(FilePackTest, TwoFilesGiveTheLiteralIndexAndEightDataBytes) {
    FilePack pack;
    openPack(pack);
    // A new pack's index holds the head alone.
    EXPECT_EQ(m_dir.read("p.index"),
              "\x05\0\0\0"s + "1.0.0" + "\x0c\0\0\0"s + "VELMORA PACK" + "\x04\0\0\0\x00\0\0\0"s);
    addBytes(pack, "a", "hello");
    addBytes(pack, "b", "abc");
    ASSERT_TRUE(pack.flush());
    EXPECT_EQ(m_dir.read("p.index"), kHead + kItemA + kItemB);
    // Version, title and count field, each with its length in front. The first item thus starts at
    // byte 33, which the damaged indexes below rely on.
    EXPECT_EQ(kHead.size(), 9u + 16u + 8u);
    EXPECT_EQ(kItemA.size(), 29u);
    EXPECT_EQ(m_dir.read("p.dat"), "helloabc");
}

TEST_F(FilePackTest, AddingANameAgainKeepsOneItem) {
    {
        FilePack pack;
        openPack(pack);
        addBytes(pack, "a", "hello");
        addBytes(pack, "b", "abc");
    }
    // The first pack went out of scope without a call to flush, yet its two items must be found
    // here.
    FilePack pack;
    openPack(pack);
    // Shorter, in other case: in place.
    addBytes(pack, "A", "xyz");
    EXPECT_EQ(m_dir.read("p.dat"), "xyzloabc");
    // Longer: at the end.
    addBytes(pack, "B", "12345678");
    EXPECT_EQ(m_dir.read("p.dat"), "xyzloabc12345678");
    // An empty file: length 0 at the current end.
    addBytes(pack, "empty", "");

    // The other pack is still open, so the index on disk must already be current after addFile.
    FilePack again;
    openPack(again);
    EXPECT_EQ(again.itemCount(), 3);
    const FileItem* a = again.findItem("a");
    ASSERT_NE(a, nullptr);
    // The item keeps the name it was first added with, although "A" replaced its bytes.
    EXPECT_EQ(a->getName(), "a");
    EXPECT_EQ(a->getOffset(), 0);
    EXPECT_EQ(a->getLength(), 3);
    const FileItem* b = again.findItem("b");
    EXPECT_EQ(b->getOffset(), 8);
    EXPECT_EQ(b->getLength(), 8);
    const FileItem* empty = again.findItem("EMPTY");
    EXPECT_EQ(empty->getOffset(), 16);
    EXPECT_EQ(empty->getLength(), 0);
    ASSERT_TRUE(again.extractFile("b", path("b.out").c_str()));
    EXPECT_EQ(m_dir.read("b.out"), "12345678");
}

struct DamagedIndex {
    const char* name;
    std::string bytes;
};

// Overwrites field.size() bytes in place: a one-byte field at 25 changes only the low byte of a
// length, 4 to 3.
std::string withInt(std::string bytes, size_t at, const std::string& field) {
    return bytes.replace(at, field.size(), field);
}

TEST_F(FilePackTest, DamagedIndexesFailWithoutAllocatingMoreThanTheFile) {
    const std::string good = kHead + kItemA + kItemB;
    // Positions in the good index: 0 is the version's length, 25 and 29 the count's length and
    // value, 33 the first name's length, 46 and 50 the offset's length and value, 58 the item's
    // length. The last case claims 9 bytes of an 8-byte data file.
    std::vector<DamagedIndex> cases = {
        {"huge version length", withInt(good, 0, "\xff\xff\xff\x7f"s)},
        {"huge name length", withInt(good, 33, "\x00\x00\x00\x70"s)},
        {"negative count", withInt(good, 29, "\xff\xff\xff\xff"s)},
        {"huge count", withInt(good, 29, "\xff\xff\xff\x7f"s)},
        {"count field of length 3", withInt(good, 25, "\x03"s)},
        {"offset field of length 3", withInt(good, 46, "\x03"s)},
        {"negative offset", withInt(good, 50, "\xff\xff\xff\xff"s)},
        {"negative length", withInt(good, 58, "\xff\xff\xff\xff"s)},
        {"item beyond the data", withInt(good, 58, "\x09\0\0\0"s)},
    };
    // Also cuts on clean borders: at 62 bytes the head and item "a" are whole, but the count still
    // asks for two.
    for (size_t cut = 1; cut < good.size(); ++cut) cases.push_back({"cut", good.substr(0, cut)});
    m_dir.write("p.dat", "helloabc");
    for (const DamagedIndex& c : cases) {
        m_dir.write("p.index", c.bytes);
        FilePack pack;
        pack.setDataPath(path("p.dat").c_str());
        pack.setIndexPath(path("p.index").c_str());
        g_largest = 0;
        g_tracking = true;
        const bool loaded = pack.load();
        g_tracking = false;
        EXPECT_FALSE(loaded) << c.name << " " << c.bytes.size();
        // A failed load must not leave the items read before the damage.
        EXPECT_EQ(pack.itemCount(), 0) << c.name;
        // The 512 bytes leave room for small allocations that do not depend on the file's size.
        EXPECT_LE(g_largest.load(), good.size() + 512) << c.name;
    }
    // The same bytes undamaged do load, so the failures above come from the damage.
    m_dir.write("p.index", good);
    FilePack pack;
    openPack(pack);
    EXPECT_EQ(pack.itemCount(), 2);
}

TEST_F(FilePackTest, ExtractAllWritesOnlyNamesInsideTheFolder) {
    FilePack pack;
    openPack(pack);
    const char* names[] = {"..\\x", "a/../../x", "/etc/velmora-x", "\\x",
                           "C:\\x", "C:x",       "sub\\x",         "ok"};
    // addFile accepts all these names; the check takes place on extraction.
    for (const char* name : names) addBytes(pack, name, name);
    // The target lies one level down, so "..\x" and "a/../../x" would land in "out", where the
    // listing below finds them.
    std::filesystem::create_directories(m_dir.file("out/inner"));
    ASSERT_TRUE(pack.extractAll(path("out/inner").c_str()));
    std::vector<std::string> written;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(m_dir.file("out")))
        written.push_back(entry.path().lexically_relative(m_dir.file("out")).string());
    // "sub\x" passes isSafeItemName and still is not written. A directory is visited before its
    // content, so the order of the two entries is fixed.
    EXPECT_EQ(written, (std::vector<std::string>{"inner", "inner/ok"}));
    EXPECT_FALSE(m_dir.exists("x"));
    EXPECT_FALSE(std::filesystem::exists("/etc/velmora-x"));
    for (const char* name : names)
        EXPECT_EQ(FilePack::isSafeItemName(name),
                  std::string(name) == "ok" || std::string(name) == "sub\\x")
            << name;
    FilePack empty;
    empty.setDataPath(path("e.dat").c_str());
    ASSERT_TRUE(empty.open(path("e.index").c_str()));
    EXPECT_FALSE(empty.extractAll(path("out").c_str()));
}

TEST_F(FilePackTest, ExtractionKeepsTheTargetWhenTheDataEndsEarly) {
    FilePack pack;
    openPack(pack);
    addBytes(pack, "a", "hello");
    m_dir.write("target", "old");
    // The item fitted the data when it was added; now only 3 of its 5 bytes are left, which
    // extraction itself must notice.
    std::filesystem::resize_file(m_dir.file("p.dat"), 3);
    EXPECT_FALSE(pack.extractFile("a", path("target").c_str()));
    EXPECT_FALSE(pack.extractFile("none", path("target").c_str()));
    EXPECT_EQ(m_dir.read("target"), "old");
    EXPECT_FALSE(m_dir.exists("target.part"));
}

TEST_F(FilePackTest, AddFileStopsBeforeTheDataPasses2GiB) {
    FilePack pack;
    openPack(pack);
    // Sparse: the size costs no disk.
    m_dir.write("p.dat", "");
    // Offsets are ints. Three more bytes would make INT_MAX + 1 and are refused, two end exactly
    // at INT_MAX and are accepted.
    std::filesystem::resize_file(m_dir.file("p.dat"), INT_MAX - 2);
    m_dir.write("three", "abc");
    EXPECT_FALSE(pack.addFile("three", path("three").c_str()));
    EXPECT_EQ(pack.itemCount(), 0);
    m_dir.write("two", "ab");
    ASSERT_TRUE(pack.addFile("two", path("two").c_str()));
    EXPECT_EQ(pack.findItem("two")->getOffset(), INT_MAX - 2);
    EXPECT_EQ(FilePack::getFileSize(path("p.dat").c_str()), int64_t(INT_MAX));
}

// A pack cut by a full disk at any step while files are added still loads,
// and every item it lists gives back its file's bytes.
TEST_F(FilePackTest, APackCutWhileAddingStillLoads) {
    const std::vector<std::string> contents = {"one", std::string(9000, 'x'), "", "three",
                                               std::string(5000, 'y')};
    // Each round fails one step later, until a round ends before its step is reached.
    for (int step = 1;; ++step) {
        std::filesystem::remove(m_dir.file("p.index"));
        std::filesystem::remove(m_dir.file("p.dat"));
        {
            FilePack pack;
            openPack(pack);
            // The same name twice: the second goes through a whole rewrite.
            addBytes(pack, "f0", contents[0]);
            // Armed after the pack exists and holds f0, so each round has a valid pack to damage.
            // The results of the adds below are ignored because one of them may fail.
            vplat::failFileStepForTesting(step);
            for (size_t i = 0; i < contents.size(); ++i) {
                m_dir.write("source", contents[i]);
                pack.addFile(("f" + std::to_string(i)).c_str(), path("source").c_str());
            }
            m_dir.write("source", "again, longer");
            pack.addFile("f3", path("source").c_str());
        }
        // Read after the pack is gone, so the steps of its destructor count, and before the next
        // call disarms the failure.
        const bool fired = vplat::fileStepsForTesting() >= step;
        vplat::failFileStepForTesting(0);
        FilePack pack;
        openPack(pack);
        for (size_t i = 0; i < contents.size(); ++i) {
            const std::string name = "f" + std::to_string(i);
            // An item may be missing after a failure; one that is listed with wrong bytes may not
            // occur. For f3 the old and the new content are both right.
            if (!pack.findItem(name.c_str()))
                continue;
            ASSERT_TRUE(pack.extractFile(name.c_str(), path("out").c_str())) << step;
            const std::string bytes = m_dir.read("out");
            EXPECT_TRUE(bytes == contents[i] || (i == 3 && bytes == "again, longer"))
                << "step " << step << " " << name;
        }
        if (!fired) {
            EXPECT_EQ(pack.itemCount(), int(contents.size()));
            break;
        }
    }
}

TEST_F(FilePackTest, AddDirectoryLeavesOutThePacksOwnFilesAndPausesPerFile) {
    std::filesystem::create_directories(m_dir.file("tree/sub"));
    m_dir.write("tree/one", "1");
    m_dir.write("tree/sub/two", "22");
    FilePack pack;
    pack.setDataPath(path("tree/p.dat").c_str());
    ASSERT_TRUE(pack.open(path("tree/p.index").c_str()));
    const int64_t before = m_clock.tickMs();
    ASSERT_TRUE(pack.addDirectory("base", path("tree").c_str()));
    // 10 ms for each of the two files; the pack's own two files cost no pause.
    EXPECT_EQ(m_clock.tickMs() - before, 20);
    EXPECT_EQ(pack.itemCount(), 2);
    EXPECT_NE(pack.findItem("base\\one"), nullptr);
    EXPECT_NE(pack.findItem("base\\sub\\two"), nullptr);
    EXPECT_FALSE(pack.addDirectory("x", path("missing").c_str()));
}

}  // namespace
