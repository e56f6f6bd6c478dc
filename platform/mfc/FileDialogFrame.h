// The file dialog's own window, for a user who sees the screen: the file
// name field, the file list, the folder list with the current folder, the
// file types and the drives, Open or Save and Cancel, and room below them
// for the program's template. Owner thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/mfc/CommonDialogs.h"
#include "platform/mfc/Dialog.h"
#include "platform/mfc/Hooks.h"

// More of the platform's standard controls of a file dialog.
#define stc1 0x0440
#define stc2 0x0441
#define stc3 0x0442
#define stc4 0x0443
#define lst1 0x0460
#define lst2 0x0461
#define cmb2 0x0471

class CFileDialogFrame : public CDialog {
  public:
    struct Callbacks {
        // The frame's controls are ready: the program's template goes in
        // below them (its height in dialog units is the template's).
        std::function<void(HWND frame)> addTemplate;
        // The user picked another file type.
        std::function<void()> typeChanged;
    };
    // templateHeight: the program's template below the standard controls, in
    // dialog units; 0 without one.
    CFileDialogFrame(const vplat::mfc::FileDialogRequest& request, int templateWidth,
                     int templateHeight, Callbacks callbacks);

    // Made and shown without a loop of its own, for a hook that plays the
    // user; FALSE when it cannot be made.
    BOOL CreateShown(HWND owner);
    // The chosen paths (system paths) after IDOK, and the type then shown.
    const std::vector<std::string>& Chosen() const { return m_chosen; }
    int FilterIndex() const;
    // The folder the lists show now.
    const std::string& Folder() const { return m_folder; }

    // The height of the standard controls above the template, in dialog
    // units.
    static constexpr int kStandardHeight = 156;

  protected:
    const vplat::mfc::DialogTemplate* GetTemplate() const override;
    BOOL OnInitDialog() override;
    void OnOK() override;

  private:
    void OnFileSelChange();
    void OnFileDblClk();
    void OnFolderDblClk();
    void OnTypeSelChange();
    void OnDriveSelChange();

    void ShowFolder(const std::string& folder);
    void FillFiles();
    void FillDrives();
    bool EnterSelectedFolder();
    // The typed text as paths; empty when it only moved the lists.
    bool TakeTypedName(std::vector<std::string>* paths);
    bool Accepts(const std::string& path);
    bool Ask(const std::string& text, UINT type);
    std::string Typed() const;

    vplat::mfc::FileDialogRequest m_request;
    vplat::mfc::DialogTemplate m_template;
    Callbacks m_callbacks;
    std::vector<std::string> m_patterns;  // of the chosen type
    std::string m_typedPattern;           // a pattern typed into the name field
    std::string m_folder;
    std::vector<std::string> m_chosen;

    DECLARE_MESSAGE_MAP()
};
