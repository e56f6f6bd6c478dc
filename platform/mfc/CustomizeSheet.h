// The toolkit's customisation sheet over a frame's command bars: a commands
// page whose categories come from menus (each pop-up a category of its
// commands), an all-commands category, the built-in menus and a new-menu
// category, from which a command can be put on a tool bar; and an options
// page. Captions are the toolkit's own. Window thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/mfc/CommandBars.h"
#include "platform/mfc/PropertySheet.h"

class CXTPCustomizeSheet;

// Control ids of the pages.
#define XTP_IDC_CATEGORIES 0x7F01
#define XTP_IDC_COMMANDS 0x7F02
#define XTP_IDC_TOOLBARS 0x7F03
#define XTP_IDC_ADDCOMMAND 0x7F04
#define XTP_IDC_TEXTBELOW 0x7F05

class CXTPCustomizeCommandsPage : public CPropertyPage {
    DECLARE_DYNAMIC(CXTPCustomizeCommandsPage)
  public:
    explicit CXTPCustomizeCommandsPage(CXTPCustomizeSheet* sheet);

    struct Command {
        UINT id = 0;          // 0 for a menu of the built-in menus or a new menu
        std::string caption;  // without '&' and the shortcut
    };
    struct Category {
        std::string name;
        std::vector<Command> commands;
    };

    // One category per pop-up of the menu resource, named by its text, with
    // its commands (with listSubItems also those of its pop-ups); FALSE
    // when there is no such menu.
    BOOL AddCategories(UINT menuId, BOOL listSubItems = FALSE);
    // "All Commands": every command of the categories so far, once each,
    // sorted by caption.
    void InsertAllCommandsCategory();
    // "Built-in Menus": the menu's pop-ups as entries.
    BOOL InsertBuiltInMenus(UINT menuId);
    // "New Menu": one entry that makes an empty pop-up.
    void InsertNewMenuCategory();
    const std::vector<Category>& GetCategories() const { return m_categories; }

    // Puts the command on the tool bar as the toolkit would after a drop:
    // the frame's create-control notification may make the control.
    CXTPControl* AddCommandToBar(CXTPToolBar* bar, UINT id);

  protected:
    BOOL OnInitDialog() override;
    void OnCategoryChanged();
    void OnAdd();
    DECLARE_MESSAGE_MAP()

  private:
    CXTPCustomizeSheet* m_customizeSheet;
    std::vector<Category> m_categories;
    CListBox m_categoryList;
    CListBox m_commandList;
    CComboBox m_barList;
    void fillCommands();
};

class CXTPCustomizeOptionsPage : public CPropertyPage {
    DECLARE_DYNAMIC(CXTPCustomizeOptionsPage)
  public:
    explicit CXTPCustomizeOptionsPage(CXTPCustomizeSheet* sheet);

  protected:
    BOOL OnInitDialog() override;
    // Text below the icons, on every tool bar or none.
    BOOL OnApply() override;

  private:
    CXTPCustomizeSheet* m_customizeSheet;
};

class CXTPCustomizeSheet : public CPropertySheet {
    DECLARE_DYNAMIC(CXTPCustomizeSheet)
  public:
    explicit CXTPCustomizeSheet(CXTPCommandBars* commandBars, CWnd* parent = nullptr);
    ~CXTPCustomizeSheet() override;
    CXTPCommandBars* GetCommandBars() const { return m_commandBars; }
    // The sheet's own first page.
    CXTPCustomizeCommandsPage* GetCommandsPage() { return m_commandsPage.get(); }

  private:
    CXTPCommandBars* m_commandBars;
    std::unique_ptr<CXTPCustomizeCommandsPage> m_commandsPage;
};
