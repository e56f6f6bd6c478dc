// The document of the main window's single-document template: one image
// file held as up to 100 page images, with the page on show. The preview
// pane is its first view and holds the working copy of the current page,
// which every save takes back. Files are read and written only through the
// image library. Window thread only.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "client/mailbox/editor/FaxPageSource.h"
#include "imaging/zentu/ImageRecords.h"
#include "platform/mfc/Mfc.h"
#include "platform/mfc/Palette.h"

class CDrelo1Doc : public CDocument, public FaxPageSource {
    DECLARE_DYNCREATE(CDrelo1Doc)
  public:
    static constexpr int kMaxPages = 100;

    CDrelo1Doc();
    ~CDrelo1Doc() override;

    int GetPageCount() const { return m_pageCount; }
    int GetCurrentPageIndex() const { return m_currentPage; }
    void SetCurrentPage(int index) override;
    DibHandle GetCurrentPage() const;
    void ReplaceCurrentPage(DibHandle page) override;
    CPalette* GetPalette() { return m_palette.get(); }
    std::string GetFilePath() const { return m_filePath; }
    const ImageFileInfo& GetFileInfo() const { return m_info; }
    void CloseImage();

    // The page source of the preview pane.
    int PageCount() const override { return m_pageCount; }
    int CurrentPage() const override { return m_currentPage; }
    DibHandle PageHandle(int page) const override;
    CPalette* Palette() override { return m_palette.get(); }
    bool IsModified() const override { return CDocument::IsModified() != FALSE; }
    void SetModified(bool modified) override { SetModifiedFlag(modified ? TRUE : FALSE); }

    BOOL OnOpenDocument(LPCSTR path) override;
    BOOL SaveModified() override;

    // The two save commands; true when a file was written.
    bool OnFileSave();
    bool OnFileSaveAs();

  protected:
    void FreePages();
    void PreparePage(int index);
    void TakeEditedPage();
    // Writes the pages to the path with the info; true when written.
    bool WritePages(const std::string& path, const ImageFileInfo& info);
    // The Save steps; failureText is shown when the write fails. False when
    // nothing was written.
    bool SaveToOwnFile(const char* failureText);
    void OnSaveCommand() { OnFileSave(); }
    void OnSaveAsCommand() { OnFileSaveAs(); }

    std::array<DibHandle, kMaxPages> m_pages{};
    int m_pageCount = -1;
    int m_currentPage = -1;
    std::string m_filePath;
    ImageFileInfo m_info{};
    std::unique_ptr<CPalette> m_palette;

    DECLARE_MESSAGE_MAP()
};
