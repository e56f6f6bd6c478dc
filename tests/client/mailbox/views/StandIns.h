// Stand-ins for the windows the fax list starts or fills that are built
// elsewhere: the compose window's thread, the attachment pane and the fax
// image document's template. Each records what it was given.
#pragma once

#include <atomic>
#include <string>
#include <utility>
#include <vector>

#include "client/shell/frame/PaneInterfaces.h"
#include "platform/mfc/Mfc.h"

class CSendFaxThread : public CWinThread {
    DECLARE_DYNCREATE(CSendFaxThread)
  public:
    BOOL InitInstance() override;
    static std::atomic<int> starts;
};

// The outbox sender's thread, which the main window starts when the fax
// list asks for it.
class CSendFaxByEMailThread : public CWinThread {
    DECLARE_DYNCREATE(CSendFaxByEMailThread)
  public:
    BOOL InitInstance() override;
    static std::atomic<int> starts;
};

class CAttachFileView : public CView, public AttachItemsPane {
    DECLARE_DYNCREATE(CAttachFileView)
  public:
    void DeleteAllAttachItems() override { items.clear(); }
    void AddAttachItem(const char* file, const char* createTime) override {
        items.emplace_back(file, createTime);
    }
    std::vector<std::pair<std::string, std::string>> items;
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
