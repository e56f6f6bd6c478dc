/*
 * Holds the pages of one image file in memory and writes them back to that file or to a new one.
 * Opening fills the page slots through the image library and accepts the file only when every page
 * passes the depth check. The preview pane edits its own working image, so both save paths first
 * call TakeEditedPage and then WritePages. The document owns the handles in m_pages; a page count
 * and current page of -1 mean that no image is open.
 */
#include "client/mailbox/transfer/Drelo1Doc.h"

#include <cstdint>

#include "client/mailbox/editor/DibRoutines.h"
#include "client/mailbox/editor/FaxContentView.h"
#include "imaging/zentu/Zentu.h"
#include "platform/mfc/CommonDialogs.h"
#include "platform/win32/GlobalMemory.h"

namespace {

constexpr const char* kSaveFailed = "保存失败, 请确定该文件不是只读文件后关闭后重试!";
constexpr const char* kTooManyPages = "页数过大, 保存失败, 可用另存保存前100页!";

// One choice of the Save As dialog: label and pattern build the filter, the extension is added to
// the chosen path, and the code tells the image library what to write.
struct SaveFormat {
    const char* label;
    const char* pattern;
    const char* extension;
    uint16_t code;
};

// The order matters: the dialog's filter index selects the row, so the filter text and this table
// must stay in step.
constexpr SaveFormat kSaveFormats[] = {
    {"BMP(*.BMP)", "*.BMP", "BMP", ImageFormatBmp},
    {"GIF(*.GIF)", "*.GIF", "GIF", ImageFormatGif},
    {"JPEG(*.JPG)", "*.JPG", "JPG", ImageFormatJpeg},
    {"PNG(*.PNG)", "*.PNG", "PNG", ImageFormatPng},
    {"ICO(*.ICO)", "*.ICO", "ICO", ImageFormatIco},
    {"TIFF(*.TIF)", "*.TIF", "TIF", ImageFormatTiff},
    {"TGA(*.TGA)", "*.TGA", "TGA", ImageFormatTga},
    {"PCX(*.PCX)", "*.PCX", "PCX", ImageFormatPcx},
    {"JPEG200(*.JP2)", "*.JP2", "JP2", ImageFormatJ2k},
    {"PNM(*.PNM)", "*.PNM", "PNM", ImageFormatPnm},
    {"RAS(*.RAS)", "*.RAS", "RAS", ImageFormatRas},
};

std::string saveFilter() {
    std::string filter;
    for (const SaveFormat& f : kSaveFormats)
        filter += std::string(f.label) + f.pattern + "|" + f.pattern + "|";
    // The dialog's filter must end in two bars; each row ends in one and this adds the other.
    return filter + "|";
}

}  // namespace

IMPLEMENT_DYNCREATE(CDrelo1Doc, CDocument)

BEGIN_MESSAGE_MAP(CDrelo1Doc, CDocument)
ON_COMMAND(ID_FILE_SAVE, OnSaveCommand)
ON_COMMAND(ID_FILE_SAVE_AS, OnSaveAsCommand)
END_MESSAGE_MAP()

CDrelo1Doc::CDrelo1Doc() = default;

CDrelo1Doc::~CDrelo1Doc() {
    FreePages();
}

// Goes through all slots rather than up to m_pageCount, since a refused open may have filled slots
// before the count was set. Page count and current page are left to the caller.
void CDrelo1Doc::FreePages() {
    for (DibHandle& page : m_pages) {
        if (page)
            ::GlobalFree(page);
        page = nullptr;
    }
    m_palette.reset();
}

// An index outside the open pages is ignored, and with no image open that means every index.
void CDrelo1Doc::SetCurrentPage(int index) {
    if (index >= 0 && index < m_pageCount)
        m_currentPage = index;
}

DibHandle CDrelo1Doc::GetCurrentPage() const {
    return PageHandle(m_currentPage);
}

DibHandle CDrelo1Doc::PageHandle(int page) const {
    return page >= 0 && page < kMaxPages ? m_pages[page] : nullptr;
}

// Takes ownership of the handle, and frees it when there is no current page to hold it. Passing
// the handle already stored does not free it; passing null empties the slot.
void CDrelo1Doc::ReplaceCurrentPage(DibHandle page) {
    if (m_currentPage < 0 || m_currentPage >= kMaxPages) {
        if (page)
            ::GlobalFree(page);
        return;
    }
    if (m_pages[m_currentPage] && m_pages[m_currentPage] != page)
        ::GlobalFree(m_pages[m_currentPage]);
    m_pages[m_currentPage] = page;
    PreparePage(m_currentPage);
}

void CDrelo1Doc::CloseImage() {
    FreePages();
    m_info = {};
    m_filePath.clear();
    m_pageCount = -1;
    m_currentPage = -1;
    UpdateAllViews(nullptr);
}

// Checks the page's size and rebuilds the palette from it. A page that cannot be locked or is too
// large is freed and its slot set to null, so callers must expect PageHandle to give null
// afterwards.
void CDrelo1Doc::PreparePage(int index) {
    DibHandle page = PageHandle(index);
    if (!page)
        return;
    const void* header = ::GlobalLock(page);
    const DWORD width = header ? DibPixelWidth(header) : 0;
    const DWORD height = header ? DibPixelHeight(header) : 0;
    ::GlobalUnlock(page);
    if (!header || width > INT32_MAX || height > INT32_MAX) {
        AfxMessageBox("图像太大", MB_ICONINFORMATION);
        ::GlobalFree(page);
        m_pages[index] = nullptr;
        return;
    }
    // m_palette belongs to the page prepared last; a page that yields no palette clears the
    // previous one.
    auto palette = std::make_unique<CPalette>();
    m_palette = MakeDibPalette(page, palette.get()) ? std::move(palette) : nullptr;
}

BOOL CDrelo1Doc::OnOpenDocument(LPCSTR path) {
    if (!CDocument::OnOpenDocument(path))
        return FALSE;
    // The old image goes before the new one is read, so a failed open leaves an empty document and
    // not the previous file.
    FreePages();
    m_filePath.clear();
    m_pageCount = -1;
    m_currentPage = -1;
    m_info = {};
    // Fills at most kMaxPages slots and gives the number of pages read; a negative count means
    // failure.
    const int count = ZTUOpenImageFile(path, &m_info, m_pages.data(), kMaxPages);
    if (count < 0) {
        AfxMessageBox(ZTUGetLastErrorInfo());
        FreePages();
        return FALSE;
    }
    for (int i = 0; i < count; ++i) {
        const WORD depth = DibBitDepth(m_pages[i]);
        // Only 1-bit and 24-bit pages are accepted, and a single page of another depth refuses the
        // whole file.
        if (depth != 1 && depth != 24) {
            AfxMessageBox("图像不是二值图像或真彩色图像");
            FreePages();  // nothing half-open stays behind
            return FALSE;
        }
    }
    // Count, path and current page are set only now, after every check has passed.
    m_pageCount = count;
    m_filePath = path;
    m_currentPage = 0;
    PreparePage(0);
    SetModifiedFlag(FALSE);
    UpdateAllViews(nullptr);
    return TRUE;
}

// Relies on the preview pane being the first view. The document stores a copy because
// ReplaceCurrentPage takes ownership, while the pane goes on using its own handle.
void CDrelo1Doc::TakeEditedPage() {
    POSITION pos = GetFirstViewPosition();
    auto* pane = pos ? dynamic_cast<CFaxContentView*>(GetNextView(pos)) : nullptr;
    DibHandle working = pane ? pane->GetWorkingImage() : nullptr;
    if (!working || m_currentPage < 0)
        return;
    ReplaceCurrentPage(ZTUCopyHandle(working));
}

bool CDrelo1Doc::WritePages(const std::string& path, const ImageFileInfo& info) {
    if (m_pageCount == 1)
        return ZTUSaveImageToFile(m_pages[0], path.c_str(), &info) == 1;
    ImageFileInfo all = info;
    // The library must not be told of more pages than m_pages has slots.
    all.pageCount = m_pageCount < kMaxPages ? m_pageCount : kMaxPages;
    return ZTUSaveMultiImageToFile(m_pages.data(), path.c_str(), &all) == 1;
}

bool CDrelo1Doc::SaveToOwnFile(const char* failureText) {
    if (m_pageCount < 1)
        return false;
    TakeEditedPage();
    // m_info describes the file while m_pages holds at most 100 pages: writing a 150-page file
    // over itself would lose 50, so it is refused. Save As has no such check and writes the pages
    // held.
    if (m_pageCount > 1 && m_info.pageCount > kMaxPages) {
        AfxMessageBox(kTooManyPages);
        return false;
    }
    // Only a written file ends the changes.
    const bool written = WritePages(m_filePath, m_info);
    if (written)
        SetModifiedFlag(FALSE);
    else
        AfxMessageBox(failureText);
    POSITION pos = GetFirstViewPosition();
    if (auto* pane = pos ? dynamic_cast<CFaxContentView*>(GetNextView(pos)) : nullptr)
        pane->ClearMarks();
    return written;
}

bool CDrelo1Doc::OnFileSave() {
    return SaveToOwnFile(kSaveFailed);
}

bool CDrelo1Doc::OnFileSaveAs() {
    const std::string filter = saveFilter();
    CFileDialog dialog(FALSE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                       filter.c_str());
    if (dialog.DoModal() != IDOK)
        return false;
    const DWORD index = dialog.m_ofn.nFilterIndex;
    // The dialog counts filters from 1, so index 1 is row 0 of the table; 0 or a value past the
    // last row is refused.
    if (index < 1 || index > std::size(kSaveFormats))
        return false;
    const SaveFormat& format = kSaveFormats[index - 1];
    // Starts from an empty record rather than m_info, so no setting of the opened file carries
    // over into the new format.
    ImageFileInfo info{};
    info.format = format.code;
    info.encodeOption = format.code == ImageFormatTiff ? 32773 : 0;
    info.jpegQuality = format.code == ImageFormatJpeg || format.code == ImageFormatJ2k ? 55 : 0;
    info.pageCount = m_pageCount;
    TakeEditedPage();
    // The chosen format's extension is appended to the path: "fax" saved as TIFF becomes
    // "fax.TIF".
    const std::string target = std::string(dialog.GetPathName().str()) + "." + format.extension;
    if (m_pageCount < 1 || !WritePages(target, info)) {
        AfxMessageBox(ZTUGetLastErrorInfo());
        return false;
    }
    // m_filePath is unchanged, so a later Save still writes to the file that was opened and not to
    // this target.
    SetModifiedFlag(FALSE);
    return true;
}

// FALSE makes the framework keep the document open; answering No returns TRUE and gives up the
// changes.
BOOL CDrelo1Doc::SaveModified() {
    if (!CDocument::IsModified())
        return TRUE;
    const int answer = AfxMessageBox("保存被修改过的文件?", MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDCANCEL)
        return FALSE;
    if (answer == IDNO)
        return TRUE;
    // A save that did not write keeps the document open with its changes.
    return SaveToOwnFile("保存失败") ? TRUE : FALSE;
}
