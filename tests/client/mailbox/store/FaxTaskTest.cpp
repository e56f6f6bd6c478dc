/*
 * Puts fax task records through the application's single queue and checks who gets them. Producers
 * pass heap records to addTask; popComposeTask, popMoveTask and popRcvTask take out a record of
 * their own kind and step over the rest, while popTask takes whatever stands first. A popped
 * record belongs to the caller, so the tests hold it in a unique_ptr. The length limit of the text
 * fields and the zeroed defaults of new records are covered too, and the last test runs producers
 * and consumers at once.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "client/mailbox/store/FaxTask.h"
#include "client/shell/Drelo1App.h"

namespace {

TEST(FaxTaskTest, ComposeWindowLeavesADeletesMoveRecordQueued) {
    CDrelo1App app;
    auto* move = new CFaxMoveTask;
    move->targetType = "trashbox";
    auto* edit = new CFaxEditTask;
    auto* receive = new CFaxRcvTask;
    app.addTask(move);
    app.addTask(receive);
    app.addTask(edit);
    // The queue holds move, receive, edit, so the pop must pass over two records to reach the
    // third.
    std::unique_ptr<CTask> composed(popComposeTask(app));
    EXPECT_EQ(composed.get(), edit);
    // Null here means no compose task is left, not that the queue is empty: two records still
    // wait.
    EXPECT_EQ(popComposeTask(app), nullptr);
    // The others keep their order.
    std::unique_ptr<CTask> first(app.popTask());
    std::unique_ptr<CTask> second(app.popTask());
    EXPECT_EQ(first.get(), move);
    EXPECT_EQ(second.get(), receive);
}

TEST(FaxTaskTest, MoveConsumersTakeOnlyTheirTargetFolder) {
    CDrelo1App app;
    auto* toSent = new CFaxMoveTask;
    toSent->targetType = "overbox";
    auto* toTrash = new CFaxMoveTask;
    toTrash->targetType = "trashbox";
    app.addTask(toSent);
    app.addTask(toTrash);
    // The folder name matches without regard to case, and toSent, queued earlier, must be stepped
    // over.
    std::unique_ptr<CFaxMoveTask> trash(popMoveTask(app, "TrashBox"));
    EXPECT_EQ(trash.get(), toTrash);
    EXPECT_EQ(popMoveTask(app, "trashbox"), nullptr);
    EXPECT_EQ(popRcvTask(app), nullptr);
    std::unique_ptr<CFaxMoveTask> sent(popMoveTask(app, "overbox"));
    EXPECT_EQ(sent.get(), toSent);
}

TEST(FaxTaskTest, TextFieldsKeep255BytesAndWholeCharacters) {
    CFaxEditTask edit;
    EXPECT_STREQ(edit.getFaxPath(), "");
    edit.setFaxPath(std::string(300, 'a').c_str());
    EXPECT_EQ(std::strlen(edit.getFaxPath()), 255u);
    // 254 bytes and a double-byte character: the character does not fit.
    edit.setFolderPath((std::string(254, 'f') + "\xb5\xe7").c_str());
    EXPECT_EQ(std::string(edit.getFolderPath()), std::string(254, 'f'));
    edit.setAccountPath(nullptr);
    EXPECT_STREQ(edit.getAccountPath(), "");

    CFaxNewTask file;
    file.setFilePath("a.tif");
    // A null path leaves the earlier value in place instead of clearing it.
    file.setFilePath(nullptr);
    EXPECT_STREQ(file.getFilePath(), "a.tif");
    CFaxReplyTask reply;
    reply.setFaxPath("Account[0]/Folder[0]/Fax[1]");
    reply.setFaxPath(nullptr);
    EXPECT_STREQ(reply.getFaxPath(), "Account[0]/Folder[0]/Fax[1]");
    EXPECT_EQ(reply.fromReceivedFolder, 0);

    CFaxMoveTask move;
    EXPECT_EQ(move.attachCount, 0);
    EXPECT_EQ(move.hasBody, 0);
    EXPECT_EQ(move.attachHeadFlags[99], 0);
}

// Four producers push every kind while four consumers pop their own: each
// record reaches its consumer exactly once (leaks show in the sanitizer run).
TEST(FaxTaskTest, EveryKindReachesItsOwnConsumerOnceAcrossThreads) {
    CDrelo1App app;
    constexpr int kPerProducer = 300;
    constexpr int kProducers = 4;
    const char* targets[] = {"trashbox", "outbox", "overbox"};
    std::atomic<int> done{0};
    std::atomic<bool> wrongKind{false};
    // One set per consumer. Each thread inserts only into its own element and the vector is not
    // resized, so no lock is needed; the sets are read after the joins.
    std::vector<std::set<std::string>> seen(5);

    auto consume = [&](int consumer) {
        for (;;) {
            // Read before the pop: an empty pop after every producer ended
            // means nothing of this kind is left.
            const bool finished = done == kProducers;
            std::unique_ptr<CTask> task;
            // Consumer 0 takes compose tasks, 4 received faxes, and 1 to 3 the moves to targets[0]
            // to targets[2].
            if (consumer == 0)
                task.reset(popComposeTask(app));
            else if (consumer == 4)
                task.reset(popRcvTask(app));
            else
                task.reset(popMoveTask(app, targets[consumer - 1]));
            if (!task) {
                if (finished)
                    break;
                std::this_thread::yield();
                continue;
            }
            std::string id;
            if (auto* m = dynamic_cast<CFaxMoveTask*>(task.get())) {
                wrongKind = wrongKind || m->targetType != targets[consumer - 1];
                id = m->faxPath;
            } else if (auto* r = dynamic_cast<CFaxRcvTask*>(task.get())) {
                id = r->m_accountPath;
            } else if (auto* n = dynamic_cast<CFaxNewTask*>(task.get())) {
                id = n->getFilePath();
            } else {
                wrongKind = wrongKind || !isComposeTask(task.get());
                id = static_cast<CFaxEditTask*>(task.get())->getFaxPath();
            }
            seen[consumer].insert(id);
        }
    };
    std::vector<std::thread> threads;
    for (int c = 0; c < 5; ++c) threads.emplace_back(consume, c);
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p) {
        producers.emplace_back([&, p] {
            for (int i = 0; i < kPerProducer; ++i) {
                // The id, such as "2:17", is unique over all producers, so a set's size counts
                // distinct records.
                const std::string id = std::to_string(p) + ":" + std::to_string(i);
                // Of five records in a row, one is a new fax, one an edit, one a received fax and
                // two are moves: 60, 60, 60 and 120 per producer.
                switch (i % 5) {
                    case 0: {
                        auto* t = new CFaxNewTask;
                        t->setFilePath(id.c_str());
                        app.addTask(t);
                        break;
                    }
                    case 1: {
                        auto* t = new CFaxEditTask;
                        t->setFaxPath(id.c_str());
                        app.addTask(t);
                        break;
                    }
                    case 2: {
                        auto* t = new CFaxRcvTask;
                        t->m_accountPath = id;
                        app.addTask(t);
                        break;
                    }
                    default: {
                        auto* t = new CFaxMoveTask;
                        t->faxPath = id;
                        t->targetType = targets[(p + i) % 3];
                        app.addTask(t);
                    }
                }
            }
            // Counted only after this producer's last addTask; a consumer that reads 4 knows that
            // nothing more will be queued.
            ++done;
        });
    }
    for (auto& t : producers) t.join();
    for (auto& t : threads) t.join();
    EXPECT_FALSE(wrongKind);
    size_t total = 0;
    for (const auto& s : seen) total += s.size();
    EXPECT_EQ(total, size_t(kProducers * kPerProducer));
    // Of the 1200 records, new and edit tasks make two fifths, 480, and received faxes one fifth,
    // 240.
    EXPECT_EQ(seen[0].size(), size_t(kProducers * kPerProducer * 2 / 5));
    EXPECT_EQ(seen[4].size(), size_t(kProducers * kPerProducer / 5));
    EXPECT_EQ(app.popTask(), nullptr);
}

}  // namespace
