// The recipient picker's lists: adding and removing numbers, adding all
// listed cards and reading a number file on the worker.
#include <set>

#include "client/addressbook/book/AddrSelectDlg.h"
#include "client/resources/AddressBookIds.h"
#include "client/shell/PrivateMessages.h"
#include "foundation/core/Log.h"
#include "platform/win32/Clock.h"

namespace {

constexpr const char* kFileFilter = "All Files (*.*)|*.*|Text Files(*.txt)|*.txt||";

// Compares whole texts exactly, so the same number written with a space or a dash counts as a
// different one.
bool listHolds(const CListBox& list, const std::string& number) {
    for (int i = 0; i < list.GetCount(); ++i) {
        CString entry;
        list.GetText(i, entry);
        if (number == static_cast<const char*>(entry))
            return true;
    }
    return false;
}

std::vector<std::string> entriesOf(const CListBox& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.GetCount(); ++i) {
        CString entry;
        list.GetText(i, entry);
        out.emplace_back(static_cast<const char*>(entry));
    }
    return out;
}

}  // namespace

// A number may stand in one of the two lists only, so one already in cc is refused for the
// recipients too.
bool CAddrSelectDlg::inLists(const std::string& number) {
    return listHolds(m_sendToList, number) || listHolds(m_copyToList, number);
}

// Adds the selected rows' numbers to one list, or just the first row's when firstOnly is set. With
// 101 and 102 selected and 102 already in cc, 101 is added and a message appears for 102.
void CAddrSelectDlg::addSelected(bool sendTo, bool firstOnly) {
    CListBox& target = sendTo ? m_sendToList : m_copyToList;
    for (POSITION p = m_cards.GetFirstSelectedItemPosition(); p;) {
        // GetNextSelectedItem also advances p, which becomes null after the last selected row and
        // ends the loop.
        const Card card = rowCard(m_cards.GetNextSelectedItem(p));
        // Recorded before the duplicate check, so a row whose number is refused still sets the
        // name and company. With several rows the last one wins.
        if (sendTo) {
            lastName = card.name;
            lastCompany = card.company;
        }
        if (firstOnly)
            cpLog(LOG_INFO, "FaxNum=<%s> Name=<%s> Company=<%s>", card.number.c_str(),
                  card.name.c_str(), card.company.c_str());
        if (inLists(card.number))
            MessageBox(vplat::mfc::findString(IDS_ADDR_NUMBER_EXISTS), nullptr, MB_OK);
        else
            target.AddString(card.number.c_str());
        if (firstOnly)
            break;
    }
    refreshLists();
    setCounters();
}

void CAddrSelectDlg::OnAddSendTo() {
    addSelected(true, false);
}

void CAddrSelectDlg::OnAddCopyTo() {
    addSelected(false, false);
}

void CAddrSelectDlg::OnDblClickList(NMHDR*, LRESULT* result) {
    *result = 0;
    cpLog(LOG_INFO, "OnDblclkAddressList");
    addSelected(true, true);
    cpLog(LOG_INFO, "refreshSendTo...");
    cpLog(LOG_INFO, "end");
}

void CAddrSelectDlg::OnRemoveSendTo() {
    const int sel = m_sendToList.GetCurSel();
    // Nothing is selected. The recorded name and company are not changed by a removal.
    if (sel < 0)
        return;
    m_sendToList.DeleteString(static_cast<UINT>(sel));
    refreshLists();
    setCounters();
}

void CAddrSelectDlg::OnRemoveCopyTo() {
    const int sel = m_copyToList.GetCurSel();
    if (sel < 0)
        return;
    m_copyToList.DeleteString(static_cast<UINT>(sel));
    refreshLists();
    setCounters();
}

void CAddrSelectDlg::OnAddAllSendTo() {
    // The mode doubles as the code the worker posts back, so applyWorker knows which list to fill.
    startWorker(2);
}

void CAddrSelectDlg::OnAddAllCopyTo() {
    startWorker(3);
}

void CAddrSelectDlg::OnBrowse() {
    CFileDialog dlg(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST | OFN_NOCHANGEDIR,
                    kFileFilter, this);
    if (dlg.DoModal() != IDOK || dlg.GetPathName().IsEmpty())
        return;
    // startWorker reads the path from this member, so it must be set first.
    m_file = dlg.GetPathName();
    UpdateData(FALSE);
    startWorker(1);
}

// A second start while a worker runs is refused.
bool CAddrSelectDlg::startWorker(int mode) {
    // joinable() stays true until the thread is joined, so a finished result that is not yet
    // applied also blocks a new start.
    if (m_worker.joinable())
        return false;
    std::vector<Card> rows;
    // The rows are copied here because the worker must not touch the controls. The file mode does
    // not need them.
    if (mode != 1)
        for (int i = 0; i < m_cards.GetItemCount(); ++i) rows.push_back(rowCard(i));
    // Both lists together seed the worker's duplicate check.
    std::vector<std::string> present = entriesOf(m_sendToList);
    for (std::string& e : entriesOf(m_copyToList)) present.push_back(std::move(e));
    {
        // Cleared before the thread starts, so it sees neither an old stop request nor an old
        // result.
        std::lock_guard<std::mutex> g(m_workerMutex);
        m_stop = false;
        m_result = WorkerResult{};
    }
    m_workerMode = mode;
    m_worker = std::thread(&CAddrSelectDlg::workerBody, this, mode,
                           std::string(static_cast<const char*>(m_file)), std::move(rows),
                           std::move(present));
    return true;
}

// The worker reads and decides only; the window thread applies its result.
void CAddrSelectDlg::workerBody(int mode, std::string path, std::vector<Card> rows,
                                std::vector<std::string> present) {
    // An exception leaving a thread's function would end the whole process.
    try {
        WorkerResult result;
        if (mode == 1) {
            std::string bytes;
            if (!addressbook::readTextFile(path, &bytes)) {
                cpLog(LOG_WARNING, "打开文件<%s> 失败!", path.c_str());
                return;
            }
            result.rows = addressbook::pickerNumbers(addressbook::textAsGbk(bytes));
        } else {
            // Filters against the existing entries and earlier rows alike: with 101 present, rows
            // 101, 102, 102 yield just 102.
            std::set<std::string> seen(present.begin(), present.end());
            for (size_t i = 0; i < rows.size(); ++i) {
                // Pauses for up to 10 ms after each 100 rows, so 250 rows pause at 100 and 200. A
                // stop request ends the wait early, and the wait releases the mutex so that
                // stopWorker can set the flag.
                if (i > 0 && i % 100 == 0) {
                    std::unique_lock<std::mutex> lk(m_workerMutex);
                    vplat::clock().waitUntil(lk, m_workerWake, vplat::clock().tickMs() + 10,
                                             [this] { return m_stop; });
                    if (m_stop)
                        return;
                }
                // The last row wins, even if its number turns out to be a duplicate.
                if (mode == 2) {
                    result.lastName = rows[i].name;
                    result.lastCompany = rows[i].company;
                    result.named = true;
                }
                if (seen.insert(rows[i].number).second)
                    result.numbers.push_back(rows[i].number);
            }
        }
        // The stop check, the stored result and the post happen under one lock, so a stopped
        // worker publishes nothing and the handler finds the result in place.
        std::lock_guard<std::mutex> g(m_workerMutex);
        if (m_stop)
            return;
        m_result = std::move(result);
        ::PostMessageA(m_hWnd, WM_ADDRSELECT_NOTIFY, static_cast<WPARAM>(mode), 0);
    } catch (...) {
        // A failure ends the worker only.
    }
}

void CAddrSelectDlg::stopWorker() {
    {
        // Set under the mutex, so a worker about to wait cannot miss the wake-up. The lock is
        // released before the join, because the worker needs it to finish.
        std::lock_guard<std::mutex> g(m_workerMutex);
        m_stop = true;
    }
    m_workerWake.notify_all();
    if (m_worker.joinable())
        m_worker.join();
}

void CAddrSelectDlg::OnDestroy() {
    // Comes first, while the window still exists, because the worker posts to its handle.
    stopWorker();
    m_tip.DestroyWindow();
    CCSDialog::OnDestroy();
}

void CAddrSelectDlg::applyWorker(int code) {
    // The post is the worker's last real step, so this wait is short. Joining also lets
    // startWorker accept the next run.
    if (m_worker.joinable())
        m_worker.join();
    WorkerResult result;
    {
        std::lock_guard<std::mutex> g(m_workerMutex);
        result = std::move(m_result);
    }
    if (code == 1) {
        // The file's rows go in from index 0, above the cards already listed, which are kept.
        int at = 0;
        for (const auto& r : result.rows) addCardRow(at++, Card{r.name, r.number, ""});
        setCounters();
        UpdateData(FALSE);
        MessageBox("导入完成", nullptr, MB_OK);
        return;
    }
    CListBox& target = code == 2 ? m_sendToList : m_copyToList;
    for (const std::string& n : result.numbers) target.AddString(n.c_str());
    // named is false when there were no rows, and the earlier name and company then remain.
    if (code == 2 && result.named) {
        lastName = result.lastName;
        lastCompany = result.lastCompany;
    }
    // Texts and counters are updated before the message box, which holds this handler until it is
    // closed.
    refreshLists();
    setCounters();
    UpdateData(FALSE);
    MessageBox(code == 2 ? "添加完成" : "抄送完成", nullptr, MB_OK);
}
