/*
 * Checks the task queue of CDrelo1App and some of its text and path helpers. Tasks go in through
 * addTask() from one or more threads and leave through popTask() in the order they were added;
 * removeTask() takes out a task that is still queued. The queue holds raw pointers, so the tests
 * wrap a popped task in a unique_ptr to free it. The AppObjectTest cases cover length limits, null
 * arguments and double-byte characters.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "client/shell/Drelo1App.h"

namespace {

// The pair of numbers identifies a record after it has passed through the queue as a plain CTask.
struct NumberedTask : CTask {
    NumberedTask(int producer, int sequence) : producer(producer), sequence(sequence) {}
    int producer;
    int sequence;
};

// Sets the caller's flag when it is destroyed, so the flag has to outlive the task.
struct DeletionTask : CTask {
    explicit DeletionTask(bool* deleted) : deleted(deleted) {}
    ~DeletionTask() override { *deleted = true; }
    bool* deleted;
};

TEST(TaskQueueTest, PopsTheRecordThenNothing) {
    CDrelo1App app;
    auto* task = new NumberedTask(0, 1);
    EXPECT_EQ(app.addTask(task), 1);
    // The popped record belongs to the caller, and the unique_ptr frees it at the end of the test.
    std::unique_ptr<CTask> popped(app.popTask());
    EXPECT_EQ(popped.get(), task);
    EXPECT_NE(dynamic_cast<NumberedTask*>(popped.get()), nullptr);
    EXPECT_EQ(app.popTask(), nullptr);
}

TEST(TaskQueueTest, KeepsFifoOrderAcrossThreads) {
    CDrelo1App app;
    constexpr int kProducers = 4;
    constexpr int kPerProducer = 500;
    std::atomic<int> consumed{0};
    std::vector<std::vector<int>> seen(kProducers);
    std::atomic<bool> orderBroken{false};
    std::thread consumer([&] {
        // Starts at -1 so that sequence 0 is the expected first record of each producer.
        std::vector<int> last(kProducers, -1);
        // Runs until 4 * 500 = 2000 records have arrived. An empty queue does not end the loop,
        // because the producers may not have added their records yet.
        while (consumed < kProducers * kPerProducer) {
            std::unique_ptr<CTask> task(app.popTask());
            if (!task) {
                std::this_thread::yield();
                continue;
            }
            auto* record = dynamic_cast<NumberedTask*>(task.get());
            // Each producer's records leave in the order they went in.
            if (record->sequence != last[record->producer] + 1)
                orderBroken = true;
            last[record->producer] = record->sequence;
            ++consumed;
        }
    });
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p) {
        producers.emplace_back([&app, p] {
            for (int i = 0; i < kPerProducer; ++i) app.addTask(new NumberedTask(p, i));
        });
    }
    for (auto& t : producers) t.join();
    consumer.join();
    EXPECT_FALSE(orderBroken);
    EXPECT_EQ(app.popTask(), nullptr);
}

TEST(TaskQueueTest, ThreeRecordsFromTwoThreadsLeaveInTheOrderTheyWereAdded) {
    CDrelo1App app;
    auto* first = new NumberedTask(0, 0);
    auto* second = new NumberedTask(1, 0);
    auto* third = new NumberedTask(0, 1);
    // Joining each thread before the next one starts fixes the order of the adds, so the expected
    // order is certain although two threads take part.
    std::thread([&] { app.addTask(first); }).join();
    std::thread([&] { app.addTask(second); }).join();
    app.addTask(third);
    for (CTask* expected :
         {static_cast<CTask*>(first), static_cast<CTask*>(second), static_cast<CTask*>(third)}) {
        std::unique_ptr<CTask> popped(app.popTask());
        EXPECT_EQ(popped.get(), expected);
    }
}

TEST(TaskQueueTest, RemoveTaskDeletesAQueuedRecordOnly) {
    CDrelo1App app;
    bool deleted = false;
    auto* queued = new DeletionTask(&deleted);
    auto* other = new NumberedTask(0, 0);
    app.addTask(other);
    app.addTask(queued);
    // The record is not at the head of the queue, so it has to be found behind the other one.
    EXPECT_EQ(app.removeTask(queued), 1);
    EXPECT_TRUE(deleted);
    // Lives on the stack and was not queued, so removeTask() must refuse it without deleting it.
    NumberedTask stranger(1, 1);
    EXPECT_EQ(app.removeTask(&stranger), 0);
    std::unique_ptr<CTask> popped(app.popTask());
    EXPECT_EQ(popped.get(), other);
    EXPECT_EQ(app.popTask(), nullptr);
}

TEST(AppObjectTest, CurrentAccountPathIsEmptyUntilSet) {
    CDrelo1App app;
    // Filled beforehand to show that a failed call clears the buffer.
    char buffer[256] = "junk";
    EXPECT_FALSE(app.getCurAccountPath(buffer));
    EXPECT_STREQ(buffer, "");
    EXPECT_FALSE(app.getCurAccountPath(nullptr));
    app.setCurAccountPath("Account[2]");
    EXPECT_TRUE(app.getCurAccountPath(buffer));
    EXPECT_STREQ(buffer, "Account[2]");
    app.setCurAccountPath(std::string(400, 'a').c_str());
    EXPECT_TRUE(app.getCurAccountPath(buffer));
    // 400 characters are cut to 255, which with the terminating zero fills the buffer of 256
    // exactly.
    EXPECT_EQ(std::strlen(buffer), 255u);
}

TEST(AppObjectTest, LoginTextsKeepAtMost255BytesWithoutSplittingACharacter) {
    CDrelo1App app;
    // 254 ASCII bytes and one double-byte character: the character does not fit.
    const std::string phone = std::string(254, '1') + "\xb5\xe7";
    app.setPhone(phone.c_str());
    EXPECT_EQ(app.getPhone(), std::string(254, '1'));
    app.setNetFaxNo(std::string(300, '8').c_str());
    EXPECT_EQ(app.getNetFaxNo().size(), 255u);
    app.setNetFaxFlag(nullptr);
    EXPECT_EQ(app.getNetFaxFlag(), "");
    const std::string emails(1000, 'e');
    // Unlike the other login texts, the e-mail list is kept at its full length.
    app.setEmails(emails.c_str());
    EXPECT_EQ(app.getEmails(), emails);
}

TEST(AppObjectTest, SplitPathCutsAtTheLastBackslash) {
    struct Case {
        const char* path;
        const char* folder;
        const char* name;
    };
    // The cases cover a full path, a name without a folder, a path that ends in a backslash, and a
    // backslash byte inside a character. The separator itself goes into neither part.
    const Case cases[] = {
        {"C:\\Program Files\\Velmora\\velmora.exe", "C:\\Program Files\\Velmora", "velmora.exe"},
        {"velmora.exe", "", "velmora.exe"},
        {"C:\\dir\\", "C:\\dir", ""},
        // 0x5C as the second byte of a double-byte character is no separator.
        {"C:\\a\\\x95\x5c.exe", "C:\\a", "\x95\x5c.exe"},
    };
    for (const Case& c : cases) {
        std::string folder, name;
        CDrelo1App::splitPath(c.path, &folder, &name);
        EXPECT_EQ(folder, c.folder) << c.path;
        EXPECT_EQ(name, c.name) << c.path;
    }
}

}  // namespace
