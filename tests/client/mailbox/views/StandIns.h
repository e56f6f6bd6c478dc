// Stand-ins for the windows the fax list starts: the compose window's and
// the outbox sender's threads, and the fax image document's template. Each
// records what it was given.
#pragma once

#include <atomic>
#include <string>
#include <utility>
#include <vector>

#include "platform/mfc/Mfc.h"

// Stand in for the compose window's thread ("CSendFaxThread") and the
// outbox sender's ("CSendFaxByEMailThread"), which the fixture puts in their
// places by name: each counts its starts and ends at once.
class RecordingComposeThread : public CWinThread {
    DECLARE_DYNCREATE(RecordingComposeThread)
  public:
    BOOL InitInstance() override;
    static std::atomic<int> starts;
};

class RecordingSenderThread : public CWinThread {
    DECLARE_DYNCREATE(RecordingSenderThread)
  public:
    BOOL InitInstance() override;
    static std::atomic<int> starts;
};

// The document template: records the files opened.
class RecordingTemplate : public CDocTemplate {
  public:
    RecordingTemplate() : CDocTemplate(128, nullptr, nullptr, nullptr) {}
    CDocument* OpenDocumentFile(LPCSTR path, BOOL) override {
        opened.push_back(path ? path : "");
        return nullptr;
    }
    std::vector<std::string> opened;
};
