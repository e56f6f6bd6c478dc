// A program folder holding a fresh netaddress4.0.mdb as the build makes it,
// a store of its own over it, and helpers to push events and read tables.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "client/addressbook/netbook/NetAddressHelp.h"
#include "client/shell/Drelo1App.h"
#include "foundation/core/Event.h"
#include "foundation/db/DbTool.h"
#include "platform/win32/Clock.h"
#include "platform/win32/Paths.h"

#ifndef NETADDRESS_DB
#error "NETADDRESS_DB names the database the build makes"
#endif

namespace netbooktest {

// The program folder, in memory where the machine has /dev/shm: every row
// the store applies is a commit, and a commit on disk waits for the disk.
class ProgramFolder {
  public:
    ProgramFolder() {
        const char* shm = "/dev/shm";
        std::string pattern =
            (std::filesystem::is_directory(shm) ? std::filesystem::path(shm)
                                                : std::filesystem::temp_directory_path()) /
            "velmora-netbook-XXXXXX";
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("cannot make a program folder");
        m_path = pattern;
    }
    ~ProgramFolder() {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    ProgramFolder(const ProgramFolder&) = delete;
    ProgramFolder& operator=(const ProgramFolder&) = delete;
    const std::string& path() const { return m_path; }
    std::string file(const std::string& name) const { return m_path + "/" + name; }

  private:
    std::string m_path;
};

using Pairs = std::initializer_list<std::pair<const char*, const char*>>;
using Table = std::vector<std::vector<std::string>>;

inline MCP::Event* eventOf(Pairs pairs) {
    auto* e = new MCP::Event;
    for (const auto& [key, value] : pairs) e->setString(key, value);
    return e;
}

class NetBookTest : public ::testing::Test {
  protected:
    void SetUp() override {
        freshDatabase();
        theApp.setAppDirectory(vplat::systemPath(dir.path()).c_str());
        store = NetAddressHelp::createForTesting();
    }
    void TearDown() override {
        NetAddressHelp::destroyForTesting(store);
        theApp.setAppDirectory("");
    }

    void freshDatabase() {
        std::filesystem::copy_file(NETADDRESS_DB, dir.file("netaddress4.0.mdb"),
                                   std::filesystem::copy_options::overwrite_existing);
    }
    void push(Pairs pairs) { store->pushEvent(eventOf(pairs)); }
    void drain() {
        while (store->queuedForTesting() > 0) store->handleEvent();
    }
    // Runs work on a thread of its own until it is done, moving the clock
    // a turn on whenever that thread, or the store's own, waits on it.
    void withClockMoving(const std::function<void()>& work) {
        std::atomic<bool> done{false};
        std::atomic<DWORD> worker{0};
        std::thread t([&] {
            worker = VThread::selfId();
            work();
            done = true;
        });
        while (!done) {
            if ((worker && clock->isParked(worker)) ||
                (store->threadId() && clock->isParked(store->threadId())))
                clock->advance(NetAddressHelp::kTurnMs);
            else
                std::this_thread::yield();
        }
        t.join();
    }

    bool exec(const char* sql, const DbParams& params = {}) {
        DbTool db;
        const bool ok = db.connect(store->getConnectString().c_str()) && db.Execute(sql, params);
        db.DisconnectDB();
        return ok;
    }
    Table rows(const char* sql, std::vector<const char*> fields) {
        Table out;
        DbTool db;
        EXPECT_TRUE(db.connect(store->getConnectString().c_str()));
        EXPECT_TRUE(db.OpenQuery(sql));
        while (!db.isEOF()) {
            out.emplace_back();
            for (const char* f : fields) {
                std::string v;
                db.GetRecordItemString(f, v);
                out.back().push_back(v);
            }
            db.AddRecord();
        }
        db.DisconnectDB();
        return out;
    }

    vplat::ScopedManualClock clock;
    ProgramFolder dir;
    NetAddressHelp* store = nullptr;
};

}  // namespace netbooktest
