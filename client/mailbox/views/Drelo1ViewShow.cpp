// The fax list's click: the caption, the record in the web pane or the
// preview, its attachments, and the read mark; the context menu and the
// Delete key.
#include <cstring>

#include "client/mailbox/store/FaxRecords.h"
#include "client/mailbox/views/Drelo1View.h"
#include "client/mailbox/views/LeftView.h"
#include "client/resources/FrameIds.h"
#include "client/resources/MailboxViewIds.h"
#include "client/resources/ResourceIds.h"
#include "client/shell/AccountHelp.h"
#include "client/shell/Drelo1App.h"
#include "client/shell/PrivateMessages.h"
#include "client/shell/frame/BrowserView.h"
#include "client/shell/frame/MainFrame.h"
#include "client/shell/settings/SettingsText.h"
#include "foundation/core/Log.h"
#include "platform/mfc/LoadImage.h"
#include "platform/mfc/Resources.h"

using settings::loadText;

namespace {

CMainFrame* mainFrame() {
    return dynamic_cast<CMainFrame*>(AfxGetMainWnd());
}

HICON captionIcon() {
    return vplat::mfc::loadIconResource(IDR_MAINFRAME);
}

// Null stands for no frame as well as for an attachment view of another class.
AttachItemsPane* attachPane(CMainFrame* frame) {
    return frame ? dynamic_cast<AttachItemsPane*>(frame->GetAttachFileView()) : nullptr;
}

// The views are told after the contents are gone; otherwise the previous fax would stay on the
// screen.
void emptyDocument(CMainFrame* frame) {
    CDocument* doc = frame ? frame->GetActiveDocument() : nullptr;
    if (doc) {
        doc->DeleteContents();
        doc->UpdateAllViews(nullptr);
    }
}

}  // namespace

void CDrelo1View::OnClick(NMHDR*, LRESULT* result) {
    *result = 0;
    ShowSelected(false);
}

void CDrelo1View::ShowNothing() {
    CMainFrame* frame = mainFrame();
    if (!frame)
        return;
    frame->HideAttachPane();
    frame->SetCaptionText("", captionIcon());
    emptyDocument(frame);
    if (AttachItemsPane* pane = attachPane(frame))
        pane->DeleteAllAttachItems();
    frame->RefreshAdView();
}

// Shows the first selected row, or clears everything when there is none. afterDelete is true when
// the Delete key only moved the selection here: the record is then neither exported, opened as an
// image nor marked read, since the user did not pick it.
void CDrelo1View::ShowSelected(bool afterDelete) {
    CMainFrame* frame = mainFrame();
    const int row = m_list.GetNextItem(-1, LVNI_SELECTED);
    if (row < 0) {
        ShowNothing();
        return;
    }
    if (!frame)
        return;
    // The list's text columns begin at 2 in the order of FaxListRows::Text, so column 7 is kTopic
    // (2 + 5) and column 5 is kCaller (2 + 3). Reordering those columns breaks this caption.
    const std::string caption = loadText(IDS_CAPTION_TOPIC) +
                                static_cast<const char*>(m_list.GetItemText(row, 7)) + "    " +
                                loadText(IDS_CAPTION_NUMBER) +
                                static_cast<const char*>(m_list.GetItemText(row, 5));
    frame->SetCaptionText(caption.c_str(), captionIcon());
    CAccountHelp* store = CAccountHelp::getInstance();
    FaxRecords records(*store);
    // The record is addressed by its place in the folder, so the lock is held until the read mark
    // is written; otherwise a change by another thread could make the path mean a different fax.
    VLock lock(store->lock());
    const std::string fax = RecordOfRow(row);
    if (fax.empty())
        return;
    std::string createTime, flag, readFlag, dirty;
    store->readAttrString(fax.c_str(), "CreateTime", createTime);
    store->readAttrString(fax.c_str(), "Flag", flag);
    store->readAttrString(fax.c_str(), "ReadFlag", readFlag);
    store->readAttrString(fax.c_str(), "dirty", dirty);
    // Names from the file enter paths only when they are bare.
    const bool namesOk = records.checkedRecordNames(fax);
    const std::string folderDir = records.folderDirectory(FaxRecords::folderOfRecord(fax));
    // Flag 1 marks a record whose body file is shown in the browser pane. Others get the preview
    // pane, emptied first so that a record without an image does not show the last one.
    if (std::atoi(flag.c_str()) == 1) {
        frame->ShowBrowserPane();
        std::string body;
        store->readAttrString(fax.c_str(), "BodyFileName", body);
        const std::string bodyPath = folderDir + "\\" + body;
        if (namesOk && !body.empty()) {
            // A dirty record has its body file written anew before the browser loads it. The mark
            // is then cleared and saved, so later clicks load the file without exporting again.
            if (!afterDelete && std::atoi(dirty.c_str()) != 0) {
                store->exportResultInfo(fax.c_str(), bodyPath.c_str());
                store->setAttr(fax.c_str(), "dirty", "0");
                store->save();
                theApp.notifyAccountChanged();
            }
            if (CBrowserView* web = frame->GetBrowserView())
                web->Navigate(bodyPath.c_str());
        }
    } else {
        frame->ShowFaxContentPane();
        emptyDocument(frame);
    }
    ShowAttachments(fax, createTime);
    std::string first;
    store->readAttrString((fax + "/AttachFile[0]").c_str(), "File", first);
    if (!afterDelete && namesOk && !first.empty() && first.find(".tif") != std::string::npos)
        theApp.OpenDocumentFile(FaxRecords::storedFilePath(folderDir, first, createTime).c_str());
    // An empty ReadFlag converts to 0 and so counts as unread.
    if (!afterDelete && std::atoi(readFlag.c_str()) == 0)
        MarkRead(row, fax);
    frame->RefreshAdView();
}

// The main frame is used unchecked, so it must exist, as ShowSelected has made sure. The pane is
// emptied even when there are no attachments, so that none of the previous record's remain.
void CDrelo1View::ShowAttachments(const std::string& faxPath, const std::string& createTime) {
    CMainFrame* frame = mainFrame();
    CAccountHelp* store = CAccountHelp::getInstance();
    const int n = store->getNodeCount((faxPath + "/AttachFile").c_str());
    if (n > 0)
        frame->ShowAttachPane();
    else
        frame->HideAttachPane();
    AttachItemsPane* pane = attachPane(frame);
    if (!pane)
        return;
    pane->DeleteAllAttachItems();
    for (int k = 0; k < n; ++k) {
        std::string file;
        store->readAttrString((faxPath + "/AttachFile[" + std::to_string(k) + "]").c_str(), "File",
                              file);
        pane->AddAttachItem(file.c_str(), createTime.c_str());
    }
}

void CDrelo1View::MarkRead(int row, const std::string& faxPath) {
    // The billions digit of the item data carries the read mark and the nine digits below it are
    // kept: 123456789 becomes 1123456789. Doing it again gives the same number.
    m_list.SetItemData(row, m_list.GetItemData(row) % 1000000000UL + 1000000000UL);
    CAccountHelp* store = CAccountHelp::getInstance();
    // A record may lack the attribute, so it is added before it is set.
    if (!store->hasAttr(faxPath.c_str(), "ReadFlag"))
        store->addAttr(faxPath.c_str(), "ReadFlag");
    store->setAttr(faxPath.c_str(), "ReadFlag", "1");
    store->save();
    theApp.notifyAccountChanged();
    m_list.RedrawWindow();
}

void CDrelo1View::OnRClick(NMHDR*, LRESULT* result) {
    *result = 0;
    CMainFrame* frame = mainFrame();
    if (m_list.GetSelectedCount() == 0) {
        // The temporary string lives until the end of this statement, and SendMessage has returned
        // by then.
        if (frame)
            frame->SendMessage(WM_SHOWNOTICE,
                               reinterpret_cast<WPARAM>(loadText(IDS_SELECT_FAX).c_str()), 0);
        return;
    }
    CLeftView* tree = leftView();
    CMenu menu;
    if (!frame || !frame->GetCommandBars() || !menu.LoadMenu(IDR_MAILBOX_POPUPS))
        return;
    // The failed folder has a popup of its own at position 5; other folders, or no tree, use the
    // first one.
    CMenu* popup = menu.GetSubMenu(tree && tree->IsCurFolderType("failedbox") ? 5 : 0);
    if (popup) {
        popup->SetDefaultItem(0, TRUE);
        POINT pt{};
        ::GetCursorPos(&pt);
        // Tracked for the main window with this view active: the frame gives
        // the items their states from the view's handlers and routes the
        // choice to them.
        frame->SetActiveView(this);
        frame->GetCommandBars()->TrackPopupMenu(popup, TPM_RIGHTBUTTON, pt.x, pt.y, frame);
        // An empty message after the menu has closed is the customary follow-up to a tracked
        // popup: it makes the message loop turn once.
        PostMessage(WM_NULL, 0, 0);
    }
    menu.DestroyMenu();
}

void CDrelo1View::OnKeyDownList(NMHDR* nm, LRESULT* result) {
    *result = 0;
    if (reinterpret_cast<NMLVKEYDOWN*>(nm)->wVKey != VK_DELETE)
        return;
    // OnDelFax leaves the row after the deleted one selected if there is one, and the next call
    // shows it. With no row left selected, that call clears the panes.
    OnDelFax();
    ShowSelected(true);
}
