/*
 * Uploads and downloads files through the link against a fake server and checks content, events,
 * progress and the frames on the wire. A transfer moves in chunks of up to 2048 bytes, one request
 * and one return at a time: in type 6 frames, subtypes 1 and 3 are the upload and download
 * requests, and 2 and 4 their returns. The server answers by itself, or its handler holds the
 * requests and the test sends returns with values of its own. Each call gives a task id, which
 * ties the listener's progress and end events to the transfer. A test waits for the request before
 * it sends a return, and for the end event before it looks at the files.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include "foundation/link/AgentFrame.h"
#include "foundation/link/FileService_Task.h"
#include "tests/foundation/link/LinkTestSupport.h"

namespace {

using faxsrv::TransferAction;
using faxsrv::TransferRequest;

// Repeatable content whose chunks differ. Without the term i >> 11 the bytes would repeat every
// 256, all chunks of 2048 would look alike and swapped ones would go unnoticed. With seed 1, byte
// 0 is 7 and byte 2048 is 8. Since the sum is cut to 8 bits, chunks 256 apart are equal again.
std::vector<uint8_t> pattern(size_t n, unsigned seed) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = static_cast<uint8_t>((i * 131 + seed * 7 + (i >> 11)) & 0xff);
    return v;
}

// A file that cannot be opened gives an empty vector, the same as an empty file.
std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Gives each test a directory of its own and finds a transfer's events by its task id.
class TransferTest : public linktest::LinkTest {
  protected:
    void SetUp() override {
        // Made before the base is set up and removed after it is torn down, so the directory
        // exists for as long as the link may have files open in it.
        dir = faxsrv::makeTempDir("velmora-transfer-");
        ASSERT_FALSE(dir.empty());
        LinkTest::SetUp();
    }
    void TearDown() override {
        LinkTest::TearDown();
        faxsrv::removeTree(dir);
    }
    std::string path(const std::string& name) const { return dir + "/" + name; }
    // The onReceive entry that ends task id, or empty.
    std::string ending(int id) {
        for (const std::string& h : listener.heardWith("R:"))
            if (h.find("|taskid=" + std::to_string(id) + "|") != std::string::npos)
                return h;
        return {};
    }
    bool waitForEnd(int id, int timeoutMs = 20000) {
        // The condition reads the listener's record, not the server's; the server's waitFor serves
        // as the wait with a time limit.
        return server.waitFor([&] { return !ending(id).empty(); }, timeoutMs);
    }
    std::vector<std::string> progress(int id) {
        std::vector<std::string> out;
        for (const std::string& h : listener.heardWith("P:"))
            if (h.find("|taskid=" + std::to_string(id) + "|") != std::string::npos)
                out.push_back(h);
        return out;
    }
    // A return frame for a held request, made by the test.
    void sendReturn(int subtype, int retCode, int taskId, int offset, int length, int fileLength,
                    const std::vector<uint8_t>& data) {
        uint8_t block[TransferBlock::kSize];
        TransferBlock::fill(block, "user1", "x", taskId, offset, length, fileLength, data.data(),
                            int(data.size()));
        // Sends the block's header and the bytes of data, not the whole of the block's buffer, so
        // the frame's real size shows how much it carries.
        const auto f = faxsrv::FaxServer::makeFrame(6, uint8_t(subtype), uint8_t(retCode), block,
                                                    TransferBlock::kOffData + data.size());
        ASSERT_TRUE(server.sendRaw(f.data(), f.size()));
    }
    // Counts the requests the server has read so far. The tests that hold requests use it to know
    // that the link has asked and now waits.
    int blocksSeen(bool upload) {
        int n = 0;
        for (const auto& f : server.frames()) n += f.type() == 6 && f.subtype() == (upload ? 1 : 3);
        return n;
    }

    linktest::FastClock fast;
    std::string dir;
};

// Sizes around the chunk of 2048: empty, a single byte, exactly one chunk, one byte more, three
// chunks with a short last one, and 512 full chunks.
const size_t kSizes[] = {0, 1, 2048, 2049, 5000, 1 << 20};

TEST_F(TransferTest, UploadsArriveByteExactWithTheirProgress) {
    connectAndRun();
    for (size_t size : kSizes) {
        const std::string file = path("up" + std::to_string(size) + ".tif");
        const auto bytes = pattern(size, unsigned(size));
        writeFile(file, bytes);
        const int id = link.upLoadFile(77, "user1", file.c_str());
        ASSERT_GT(id, 0);
        ASSERT_TRUE(waitForEnd(id)) << size;
        EXPECT_EQ(ending(id), "R:event=upload-success|filename=" + file +
                                  "|taskid=" + std::to_string(id) + "|invokeid=77|");
        EXPECT_EQ(server.uploaded(file), bytes) << size;
        const auto steps = progress(id);
        // The number of chunks, rounded up: 5000 gives 7047 / 2048 = 3. An empty file gives 2047 /
        // 2048 = 0, so it succeeds without any progress event.
        ASSERT_EQ(steps.size(), (size + 2047) / 2048) << size;
        for (size_t k = 0; k < steps.size(); ++k) {
            // An upload's progress names the position after the chunk. For 5000 bytes that is
            // 2048, 4096 and then 5000, where the minimum cuts off 6144.
            const size_t offset = std::min(size, (k + 1) * 2048);
            EXPECT_EQ(steps[k], "P:event=upload-process|filename=" + file + "|taskid=" +
                                    std::to_string(id) + "|length=" + std::to_string(size) +
                                    "|offset=" + std::to_string(offset) + "|invokeid=77|");
        }
    }
    // Every chunk went out as a whole block: 155 blocks, the user in it.
    for (const auto& f : server.frames()) {
        if (f.type() != 6)
            continue;
        EXPECT_EQ(f.subtype(), 1);
        ASSERT_EQ(f.blocks(), 155);
        // The transfer block starts 15 bytes into the frame.
        EXPECT_EQ(TransferBlock::user(f.bytes.data() + 15, 2464), "user1");
    }
    // Finished tasks leave the link's list, so none may remain after the loop.
    EXPECT_EQ(link.taskCountForTesting(), 0u);
}

TEST_F(TransferTest, FiveThousandBytesGoAsThreeChunks) {
    connectAndRun();
    const std::string file = path("five.tif");
    writeFile(file, pattern(5000, 1));
    const int id = link.upLoadFile(-1, "user1", file.c_str());
    ASSERT_TRUE(waitForEnd(id));
    const std::vector<uint8_t> content = pattern(5000, 1);
    std::vector<int> lengths, offsets;
    for (const auto& f : server.frames()) {
        if (f.type() == 6) {
            const uint8_t* block = f.bytes.data() + 15;
            const int length = TransferBlock::length(block, 2464);
            const int offset = TransferBlock::offset(block, 2464);
            lengths.push_back(length);
            offsets.push_back(offset);
            EXPECT_EQ(TransferBlock::fileLength(block, 2464), 5000);
            // The chunk, then zeros: nothing of the chunk before it.
            const uint8_t* data = block + TransferBlock::kOffData;
            // The values come off the wire and are checked before they are used as an index, so a
            // wrong offset fails the test instead of making memcmp read outside content.
            ASSERT_TRUE(offset >= 0 && length >= 0 && offset + length <= 5000);
            EXPECT_EQ(std::memcmp(data, content.data() + offset, static_cast<size_t>(length)), 0);
            for (int i = length; i < TransferBlock::kMaxData; ++i)
                ASSERT_EQ(data[i], 0) << "chunk at " << offset << ", byte " << i;
        }
    }
    // 2048 + 2048 + 904 = 5000, and each offset is the sum of the lengths before it.
    EXPECT_EQ(lengths, (std::vector<int>{2048, 2048, 904}));
    EXPECT_EQ(offsets, (std::vector<int>{0, 2048, 4096}));
}

TEST_F(TransferTest, DownloadsArriveByteExactWithTheirProgress) {
    connectAndRun();
    for (size_t size : kSizes) {
        const std::string remote = "fax/" + std::to_string(size) + ".tif";
        const std::string target = path("down" + std::to_string(size) + ".download");
        const auto bytes = pattern(size, unsigned(size) + 3);
        server.serveFile(remote, bytes);
        // An older, longer file at the target is started afresh.
        writeFile(target, pattern(size + 3000, 9));
        const int id = link.downLoadFile(5, "user1", remote.c_str(), target.c_str());
        ASSERT_GT(id, 0);
        ASSERT_TRUE(waitForEnd(id)) << size;
        EXPECT_EQ(ending(id), "R:event=download-success|filename=" + remote +
                                  "|taskid=" + std::to_string(id) + "|invokeid=5|");
        EXPECT_EQ(readFile(target), bytes) << size;
        const auto steps = progress(id);
        // At least one, unlike for an upload: even an empty file has to be asked for once before
        // its length is known.
        ASSERT_EQ(steps.size(), std::max<size_t>(1, (size + 2047) / 2048)) << size;
        // A download's progress names the position that is asked for, so the first entry has
        // offset 0, and its length is -1 because no return has told the size yet. From the second
        // entry on, the size is known.
        EXPECT_EQ(steps[0], "P:event=download-process|filename=" + remote + "|taskid=" +
                                std::to_string(id) + "|length=-1|offset=0|invokeid=5|");
        if (steps.size() > 1) {
            EXPECT_EQ(steps[1], "P:event=download-process|filename=" + remote +
                                    "|taskid=" + std::to_string(id) +
                                    "|length=" + std::to_string(size) + "|offset=2048|invokeid=5|");
        }
    }
    // Every request is 28 blocks and asks for 2048 bytes.
    for (const auto& f : server.frames()) {
        if (f.type() != 6)
            continue;
        EXPECT_EQ(f.subtype(), 3);
        EXPECT_EQ(f.blocks(), 28);
        EXPECT_EQ(TransferBlock::length(f.bytes.data() + 15, 417), 2048);
    }
}

TEST_F(TransferTest, FailureAnswersEndTheirTransfers) {
    // Fails the upload's second chunk, as the index counts from 0. The download needs no rule: its
    // file was never handed to the server, so the ordinary answer is a failure.
    server.setTransferHandler([](const TransferRequest& r) {
        return r.upload && r.index == 1 ? TransferAction::Fail : TransferAction::Answer;
    });
    connectAndRun();
    const std::string file = path("fails.tif");
    writeFile(file, pattern(9000, 2));
    const int up = link.upLoadFile(3, "user1", file.c_str());
    const int down = link.downLoadFile(4, "user1", "missing.tif", path("m.download").c_str());
    ASSERT_TRUE(waitForEnd(up));
    ASSERT_TRUE(waitForEnd(down));
    EXPECT_EQ(ending(up), "R:event=upload-failed|filename=" + file +
                              "|taskid=" + std::to_string(up) + "|invokeid=3|");
    EXPECT_EQ(ending(down), "R:event=download-failed|filename=missing.tif|taskid=" +
                                std::to_string(down) + "|invokeid=4|");
    EXPECT_EQ(link.taskCountForTesting(), 0u);
    // The 9000 bytes would take five chunks. The progress of a chunk is reported before its answer
    // is known, so the refused second one still counts and no third follows.
    EXPECT_EQ(progress(up).size(), 2u);
}

TEST_F(TransferTest, TwoTransfersTakeTurns) {
    connectAndRun();
    const std::string a = path("a.tif"), b = path("b.tif");
    writeFile(a, pattern(5 * 2048, 4));
    writeFile(b, pattern(5 * 2048, 5));
    const int idA = link.upLoadFile(1, "user1", a.c_str());
    const int idB = link.upLoadFile(1, "user1", b.c_str());
    EXPECT_EQ(idB, idA + 1);
    ASSERT_TRUE(waitForEnd(idA));
    ASSERT_TRUE(waitForEnd(idB));
    std::vector<int> order;
    for (const auto& f : server.frames())
        if (f.type() == 6)
            order.push_back(TransferBlock::taskId(f.bytes.data() + 15, 2464));
    // Two files of five full chunks each.
    ASSERT_EQ(order.size(), 10u);
    // The worker may send A's first blocks before B is queued; from the moment
    // both are under way they alternate until one has no blocks left.
    std::map<int, int> left{{idA, 5}, {idB, 5}};
    std::set<int> started;
    for (size_t i = 0; i < order.size(); ++i) {
        const int other = order[i] == idA ? idB : idA;
        // The same task twice in a row is allowed only while the other has not started or once it
        // has nothing left. In A A B A B A B A B B the second A passes because B has not started,
        // and the last B because A has used up its five.
        if (i > 0 && order[i] == order[i - 1]) {
            EXPECT_TRUE(!started.count(other) || left[other] == 0) << "block " << i;
        }
        started.insert(order[i]);
        --left[order[i]];
    }
    EXPECT_EQ(left[idA], 0);
    EXPECT_EQ(left[idB], 0);
    EXPECT_EQ(server.uploaded(a), pattern(5 * 2048, 4));
    EXPECT_EQ(server.uploaded(b), pattern(5 * 2048, 5));
}

TEST_F(TransferTest, ACutInMidTransferEndsBothWithFailureEvents) {
    // The server stops answering after a few blocks, so both wait; then the
    // connection is cut.
    std::atomic<int> held{0};
    server.setTransferHandler([&](const TransferRequest& r) {
        // The files take 49 chunks each, so both transfers are still far from their end when the
        // answers stop.
        if (r.index >= 3) {
            ++held;
            return TransferAction::Hold;
        }
        return TransferAction::Answer;
    });
    connectAndRun();
    const std::string file = path("big.tif");
    writeFile(file, pattern(100000, 6));
    server.serveFile("big-remote.tif", pattern(100000, 7));
    const int up = link.upLoadFile(8, "user1", file.c_str());
    const int down = link.downLoadFile(9, "user1", "big-remote.tif", path("big.download").c_str());
    // A transfer sends no further request while one is unanswered, so two held requests mean that
    // the upload and the download are both waiting.
    ASSERT_TRUE(server.waitFor([&] { return held >= 2; }));
    server.cutConnection();
    ASSERT_TRUE(listener.waitFor("D"));
    // No further wait is needed: the disconnect has been heard, and the failure events come before
    // it.
    EXPECT_EQ(ending(up), "R:event=upload-failed|filename=" + file +
                              "|taskid=" + std::to_string(up) + "|invokeid=8|");
    EXPECT_EQ(ending(down), "R:event=download-failed|filename=big-remote.tif|taskid=" +
                                std::to_string(down) + "|invokeid=9|");
    EXPECT_EQ(listener.heard().back(), "D");  // the failures come first
    EXPECT_EQ(link.taskCountForTesting(), 0u);
}

TEST_F(TransferTest, AReadyTransferGoesOnAfterAReconnection) {
    connectAndRun();
    const std::string target = path("later.download");
    server.serveFile("later.tif", pattern(3000, 8));
    link.disconnect();
    // Asked for while there is no connection. The task stays in the list and is taken up once the
    // link is connected again, without a second call.
    const int id = link.downLoadFile(2, "user1", "later.tif", target.c_str());
    ASSERT_EQ(link.connectToServer(), 0);
    ASSERT_TRUE(waitForEnd(id));
    EXPECT_NE(ending(id).find("download-success"), std::string::npos);
    EXPECT_EQ(readFile(target), pattern(3000, 8));
}

TEST_F(TransferTest, UploadOfAMissingFileReturnsZeroAndSaysNothing) {
    connectAndRun();
    EXPECT_EQ(link.upLoadFile(1, "user1", path("absent.tif").c_str()), 0);
    EXPECT_EQ(link.upLoadFile(1, "user1", dir.c_str()), 0);  // a folder is no file
    // The probe's answer marks a point at which the link has handled work queued after the two
    // calls, so events from these would have been heard by then.
    link.queueEvent(linktest::command("command=probe|invokeid=1|"));
    ASSERT_TRUE(listener.waitFor("R:event=probe|"));
    EXPECT_EQ(listener.count("R:event=upload"), 0);
    EXPECT_EQ(listener.count("P:"), 0);
    EXPECT_EQ(link.taskCountForTesting(), 0u);
}

TEST_F(TransferTest, DownloadReturnsAreClampedToTheFrameAndTheFile) {
    server.setTransferHandler([](const TransferRequest&) { return TransferAction::Hold; });
    connectAndRun();

    // The length says 4000, the frame carries 100 bytes: 100 are written.
    const std::string t1 = path("clamp1.download");
    const int id1 = link.downLoadFile(1, "user1", "c1", t1.c_str());
    // Waits for the request, so that the return answers a task that is already waiting for one.
    ASSERT_TRUE(server.waitFor([&] { return blocksSeen(false) == 1; }));
    // The smaller of 4000 and the 100 bytes carried is used. That brings the position to 100, the
    // file's full length, so this one return completes the download.
    sendReturn(4, 1, id1, 0, 4000, 100, pattern(100, 1));
    ASSERT_TRUE(waitForEnd(id1));
    EXPECT_NE(ending(id1).find("download-success"), std::string::npos);
    EXPECT_EQ(readFile(t1), pattern(100, 1));

    // 2048 bytes carried, the file is 10 long: 10 are written.
    const std::string t2 = path("clamp2.download");
    const int id2 = link.downLoadFile(1, "user1", "c2", t2.c_str());
    ASSERT_TRUE(server.waitFor([&] { return blocksSeen(false) == 2; }));
    // Here the file's length is the limit: only 10 bytes are missing, so the other 2038 are
    // dropped.
    sendReturn(4, 1, id2, 0, 2048, 10, pattern(2048, 2));
    ASSERT_TRUE(waitForEnd(id2));
    EXPECT_EQ(readFile(t2), pattern(10, 2));

    // A negative length is a failure.
    const int id3 = link.downLoadFile(1, "user1", "c3", path("c3").c_str());
    ASSERT_TRUE(server.waitFor([&] { return blocksSeen(false) == 3; }));
    sendReturn(4, 1, id3, 0, -5, 100, {});
    ASSERT_TRUE(waitForEnd(id3));
    EXPECT_NE(ending(id3).find("download-failed"), std::string::npos);

    // Returns for no listed task, or of the other kind, change nothing.
    const int id4 = link.downLoadFile(1, "user1", "c4", path("c4").c_str());
    ASSERT_TRUE(server.waitFor([&] { return blocksSeen(false) == 4; }));
    sendReturn(4, 1, id4 + 100, 0, 1, 1, pattern(1, 0));
    sendReturn(2, 0, id4, 0, 0, 0, {});  // an upload's failure for a download task
    // The one return that counts. With a file length of 0 it completes the download, so success
    // here shows that the upload's failure just before it was not applied to this task.
    sendReturn(4, 1, id4, 0, 0, 0, {});
    ASSERT_TRUE(waitForEnd(id4));
    EXPECT_NE(ending(id4).find("download-success"), std::string::npos);
}

TEST_F(TransferTest, UploadReturnOffsetsAreClampedToTheFile) {
    server.setTransferHandler([](const TransferRequest&) { return TransferAction::Hold; });
    connectAndRun();
    const std::string file = path("u.tif");
    writeFile(file, pattern(5000, 3));
    const int id = link.upLoadFile(1, "user1", file.c_str());
    ASSERT_TRUE(server.waitFor([&] { return blocksSeen(true) == 1; }));
    // Below the file: back to its start, so the first chunk goes again.
    sendReturn(2, 1, id, -7, 0, 0, {});
    ASSERT_TRUE(server.waitFor([&] { return blocksSeen(true) == 2; }));
    const auto frames = server.frames();
    EXPECT_EQ(TransferBlock::offset(frames.back().bytes.data() + 15, 2464), 0);
    // Beyond the file: the whole file counts as received.
    sendReturn(2, 1, id, 999999, 0, 0, {});
    ASSERT_TRUE(waitForEnd(id));
    EXPECT_NE(ending(id).find("upload-success"), std::string::npos);
    EXPECT_EQ(blocksSeen(true), 2);
}

TEST_F(TransferTest, RemovedTasksEndWithoutAnEvent) {
    server.setTransferHandler([](const TransferRequest&) { return TransferAction::Hold; });
    connectAndRun();
    const int id = link.downLoadFile(1, "user1", "gone", path("gone").c_str());
    ASSERT_TRUE(server.waitFor([&] { return blocksSeen(false) == 1; }));
    ASSERT_NE(link.findTask(id), nullptr);
    EXPECT_TRUE(link.removeTask(id));
    // The second call finds nothing to remove and says so.
    EXPECT_FALSE(link.removeTask(id));
    EXPECT_EQ(link.findTask(id), nullptr);
    sendReturn(4, 0, id, 0, 0, 0, {});  // its late failure return is ignored
    // The probe is queued after the late return has been sent. Its answer gives the link time to
    // have handled that return, so an event from it would show in the check below.
    link.queueEvent(linktest::command("command=probe|"));
    ASSERT_TRUE(listener.waitFor("R:event=probe|"));
    EXPECT_TRUE(ending(id).empty());
}

}  // namespace
