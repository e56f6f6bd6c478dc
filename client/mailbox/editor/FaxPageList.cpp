// Opening, holding and saving the pages of one image file.
#include "client/mailbox/editor/FaxPageList.h"

#include "client/mailbox/editor/FaxPageView.h"
#include "foundation/core/Log.h"
#include "imaging/zentu/Zentu.h"
#include "platform/mfc/App.h"

FaxPageList::~FaxPageList() {
    freePages();
}

// Walks all slots rather than the first m_count, so it also frees pages that Open loaded before it
// set the count. Cleared slots make a second call harmless.
void FaxPageList::freePages() {
    for (DibHandle& h : m_pages) {
        if (h)
            GlobalFree(h);
        h = nullptr;
    }
    m_palette.DeleteObject();
}

void FaxPageList::Close() {
    freePages();
    m_record.reset();
    m_path.clear();
    // With a count of -1 no page index is in range: PageHandle returns null and Save refuses.
    m_count = -1;
    m_current = -1;
}

int FaxPageList::Open(const char* path) {
    Close();
    m_record = std::make_unique<ImageFileInfo>();
    const int n = ZTUOpenImageFile(path, m_record.get(), m_pages.data(), kMaxPages);
    // A negative result is a failure; otherwise it is the number of pages put into m_pages.
    if (n < 0) {
        AfxMessageBox(ZTUGetLastErrorInfo());
        Close();
        return 0;
    }
    for (int i = 0; i < n; ++i) {
        const WORD depth = DibBitDepth(m_pages[i]);
        // One page of another depth rejects the whole file, and Close frees the pages already
        // loaded.
        if (depth != 1 && depth != 24) {
            AfxMessageBox("图像不是二值图像或真彩色图像");
            Close();
            return 0;
        }
    }
    m_count = n;
    m_path = path;
    m_current = 0;
    m_modified = false;
    buildPalette(m_pages[0]);
    return 1;
}

// A page that is too large leaves the palette as it was. A 24-bit page has no colour table, so it
// ends with an empty palette, which is why the result is not checked.
void FaxPageList::buildPalette(DibHandle page) {
    if (isTooLarge(page)) {
        AfxMessageBox("图像太大", MB_ICONINFORMATION);
        return;
    }
    m_palette.DeleteObject();
    MakeDibPalette(page, &m_palette);
}

void FaxPageList::SetCurrentPage(int page) {
    if (page >= 0 && page < m_count)
        m_current = page;
}

DibHandle FaxPageList::PageHandle(int page) const {
    return page >= 0 && page < m_count ? m_pages[page] : nullptr;
}

// Takes ownership of the handle and frees it when no page is current. It must not be the handle
// already stored, which is freed before the new one is put in.
void FaxPageList::ReplaceCurrentPage(DibHandle page) {
    if (m_current < 0) {
        if (page)
            GlobalFree(page);
        return;
    }
    if (m_pages[m_current])
        GlobalFree(m_pages[m_current]);
    m_pages[m_current] = page;
    buildPalette(page);
}

// The file had more pages than the list can hold, so writing it back would drop the rest.
bool FaxPageList::SaveRefusedForSize() const {
    return m_count > 1 && m_record && m_record->pageCount > kMaxPages;
}

bool FaxPageList::Save() {
    if (m_count < 1 || !m_record)
        return false;
    cpLog(6, "save file :encode=[%d] type[%d]", static_cast<int>(m_record->encodeOption),
          static_cast<int>(m_record->format));
    // Every page is checked before anything is written, so a refusal leaves the file untouched.
    for (int i = 0; i < m_count; ++i)
        if (isTooLarge(m_pages[i]))
            return false;
    if (m_count == 1)
        return ZTUSaveImageToFile(m_pages[0], m_path.c_str(), m_record.get()) == 1;
    if (SaveRefusedForSize())
        return false;
    // The page count is set on a copy, so m_record keeps what was read from the file.
    ImageFileInfo record = *m_record;
    record.pageCount = m_count;
    return ZTUSaveMultiImageToFile(m_pages.data(), m_path.c_str(), &record) == 1;
}
