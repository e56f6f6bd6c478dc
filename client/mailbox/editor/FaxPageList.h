// The page view's own pages: up to 100 handles of one image file with the
// file record that the save hands back, the palette and the modified flag.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "client/mailbox/editor/FaxPageSource.h"
#include "imaging/zentu/ImageRecords.h"

class FaxPageList : public FaxPageSource {
  public:
    static constexpr int kMaxPages = 100;
    FaxPageList() = default;
    ~FaxPageList() override;
    FaxPageList(const FaxPageList&) = delete;
    FaxPageList& operator=(const FaxPageList&) = delete;

    // 1 when open with page 0 current; 0 with the message shown.
    int Open(const char* path);
    void Close();
    // Writes the pages back in the file's own format. false when refused
    // (over 100 pages, with its message) or when the write failed.
    bool Save();
    bool SaveRefusedForSize() const;
    const std::string& Path() const { return m_path; }
    const ImageFileInfo* Record() const { return m_record.get(); }

    int PageCount() const override { return m_count; }
    int CurrentPage() const override { return m_current; }
    void SetCurrentPage(int page) override;
    DibHandle PageHandle(int page) const override;
    void ReplaceCurrentPage(DibHandle page) override;
    CPalette* Palette() override { return m_palette.GetSafeHandle() ? &m_palette : nullptr; }
    bool IsModified() const override { return m_modified; }
    void SetModified(bool modified) override { m_modified = modified; }

  private:
    void buildPalette(DibHandle page);
    void freePages();

    std::string m_path;
    std::unique_ptr<ImageFileInfo> m_record;
    std::array<DibHandle, kMaxPages> m_pages{};
    int m_count = -1;
    int m_current = -1;
    CPalette m_palette;
    bool m_modified = false;
};
