// The toolkit's customisation sheet: its pages, their templates and the
// categories of commands.
#include "platform/mfc/CustomizeSheet.h"

#include <algorithm>

#include "platform/mfc/DataExchange.h"
#include "platform/mfc/Resources.h"

// Runs the Customize property sheet, where the user picks a command from a category and adds it to
// a toolbar. The sheet's constructor registers both page templates but adds only the commands
// page. Categories are gathered in m_categories from menu resources, and this has to happen before
// the page opens, because OnInitDialog copies their names into the list box once. From then on a
// row of that list serves as an index into m_categories. Both pages reach the toolbars through the
// sheet's command bars and leave them alone when that pointer is null.
IMPLEMENT_DYNAMIC(CXTPCustomizeSheet, CPropertySheet)
IMPLEMENT_DYNAMIC(CXTPCustomizeCommandsPage, CPropertyPage)
IMPLEMENT_DYNAMIC(CXTPCustomizeOptionsPage, CPropertyPage)

BEGIN_MESSAGE_MAP(CXTPCustomizeCommandsPage, CPropertyPage)
ON_LBN_SELCHANGE(XTP_IDC_CATEGORIES, OnCategoryChanged)
ON_BN_CLICKED(XTP_IDC_ADDCOMMAND, OnAdd)
END_MESSAGE_MAP()

namespace {

// The page constructors pass these ids to CPropertyPage, so they must match the ids registered
// below.
constexpr UINT kCommandsTemplate = 0x7F10;
constexpr UINT kOptionsTemplate = 0x7F11;

// Runs for each sheet constructed, so the same two ids are registered again when another sheet is
// made.
void registerTemplates() {
    vplat::mfc::DialogTemplate commands;
    commands.id = kCommandsTemplate;
    commands.caption = "Commands";
    commands.style = WS_CHILD | WS_CAPTION;
    commands.cx = 230;
    commands.cy = 150;
    commands.fontFace = "Arial";
    // Neither the category list nor the toolbar combo has a sort style, and they must stay that
    // way: their row numbers are used directly as indexes into m_categories and the command bars.
    // The command list doesn't depend on row order, since its rows carry their ids as item data.
    commands.items = {
        {"Static", -1, "Categories:", 0, 6, 6, 90, 8},
        {"ListBox", XTP_IDC_CATEGORIES, "", LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 6, 16,
         90, 100},
        {"Static", -1, "Commands:", 0, 104, 6, 120, 8},
        {"ListBox", XTP_IDC_COMMANDS, "", LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 104, 16,
         120, 100},
        {"ComboBox", XTP_IDC_TOOLBARS, "", CBS_DROPDOWNLIST | WS_TABSTOP, 6, 124, 150, 60},
        {"Button", XTP_IDC_ADDCOMMAND, "Add to Toolbar", BS_PUSHBUTTON | WS_TABSTOP, 164, 122, 60,
         14},
    };
    vplat::mfc::registerDialog(commands);
    vplat::mfc::DialogTemplate options;
    options.id = kOptionsTemplate;
    options.caption = "Options";
    options.style = WS_CHILD | WS_CAPTION;
    options.cx = 230;
    options.cy = 150;
    options.fontFace = "Arial";
    // An auto checkbox flips itself when clicked, so the page needs no click handler and reads the
    // state in OnApply.
    options.items = {
        {"Button", XTP_IDC_TEXTBELOW, "Show text below icons", BS_AUTOCHECKBOX | WS_TABSTOP, 6, 8,
         200, 10},
    };
    vplat::mfc::registerDialog(options);
}

// The menu text without its '&' marks and its shortcut.
std::string plainCaption(const CString& text) {
    std::string out;
    // Stops at the tab that precedes the shortcut. "Save && E&xit\tAlt+X" becomes "Save & Exit".
    for (const char* p = text; *p && *p != '\t'; ++p) {
        if (*p == '&' && p[1] != '&')
            continue;
        // An '&' that gets here is the first of a pair: it is kept once and the second is skipped.
        out += *p;
        if (*p == '&')
            ++p;
    }
    return out;
}

// Appends the menu's commands to out in menu order, without removing duplicates. Submenus are
// walked recursively when deep is set and left out otherwise.
void collect(CMenu* menu, BOOL deep, std::vector<CXTPCustomizeCommandsPage::Command>* out) {
    for (int i = 0; i < menu->GetMenuItemCount(); ++i) {
        const UINT id = menu->GetMenuItemID(i);
        if (id == 0)
            continue;  // separator
        // GetMenuItemID reports -1 for an item that opens a submenu, which as a UINT is the
        // largest value.
        if (id == static_cast<UINT>(-1)) {
            if (deep)
                if (CMenu* sub = menu->GetSubMenu(i))
                    collect(sub, deep, out);
            continue;
        }
        CString text;
        // MF_BYPOSITION is needed because i is a position; otherwise it would be taken for a
        // command id.
        menu->GetMenuString(static_cast<UINT>(i), text, MF_BYPOSITION);
        out->push_back({id, plainCaption(text)});
    }
}

}  // namespace

// --- the sheet --------------------------------------------------------------

CXTPCustomizeSheet::CXTPCustomizeSheet(CXTPCommandBars* commandBars, CWnd* parent)
    : CPropertySheet("Customize", parent), m_commandBars(commandBars) {
    // The templates must be registered before a page that names them is shown.
    registerTemplates();
    // Hides the Apply button, so changes on the pages take effect through OK.
    m_psh.dwFlags |= PSH_NOAPPLYNOW;
    // The sheet owns the page; AddPage gets a plain pointer, and the page keeps one back to the
    // sheet.
    m_commandsPage = std::make_unique<CXTPCustomizeCommandsPage>(this);
    AddPage(m_commandsPage.get());
}

CXTPCustomizeSheet::~CXTPCustomizeSheet() = default;

// --- the commands page -------------------------------------------------------

CXTPCustomizeCommandsPage::CXTPCustomizeCommandsPage(CXTPCustomizeSheet* sheet)
    : CPropertyPage(kCommandsTemplate), m_customizeSheet(sheet) {}

// Makes one category of each popup on the menu bar, even an empty one, and ignores commands that
// sit directly on the bar. Repeated calls append. If the menu can't be loaded, m_categories is
// unchanged.
BOOL CXTPCustomizeCommandsPage::AddCategories(UINT menuId, BOOL listSubItems) {
    CMenu menu;
    if (!menu.LoadMenu(menuId))
        return FALSE;
    for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
        CMenu* popup = menu.GetSubMenu(i);
        if (!popup)
            continue;
        CString text;
        menu.GetMenuString(static_cast<UINT>(i), text, MF_BYPOSITION);
        Category c;
        c.name = plainCaption(text);
        collect(popup, listSubItems, &c.commands);
        m_categories.push_back(std::move(c));
    }
    return TRUE;
}

// Takes a snapshot of the categories present now, so call it after those it should cover. Where an
// id occurs twice, the first caption wins: ids 5, 7 and 7, 9 give 5, 7, 9. Entries with id 0 name
// no command and are left out.
void CXTPCustomizeCommandsPage::InsertAllCommandsCategory() {
    Category all;
    all.name = "All Commands";
    for (const Category& c : m_categories)
        for (const Command& cmd : c.commands)
            if (cmd.id && std::none_of(all.commands.begin(), all.commands.end(),
                                       [&](const Command& x) { return x.id == cmd.id; }))
                all.commands.push_back(cmd);
    // The comparison is case-sensitive, so "Zoom" comes before "about".
    std::sort(all.commands.begin(), all.commands.end(),
              [](const Command& a, const Command& b) { return a.caption < b.caption; });
    m_categories.push_back(std::move(all));
}

BOOL CXTPCustomizeCommandsPage::InsertBuiltInMenus(UINT menuId) {
    CMenu menu;
    if (!menu.LoadMenu(menuId))
        return FALSE;
    Category menus;
    menus.name = "Built-in Menus";
    for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
        if (!menu.GetSubMenu(i))
            continue;
        CString text;
        menu.GetMenuString(static_cast<UINT>(i), text, MF_BYPOSITION);
        // Id 0 marks an entry that is a menu, not a command; AddCommandToBar returns nullptr for
        // it.
        menus.commands.push_back({0, plainCaption(text)});
    }
    m_categories.push_back(std::move(menus));
    return TRUE;
}

void CXTPCustomizeCommandsPage::InsertNewMenuCategory() {
    m_categories.push_back({"New Menu", {{0, "New Menu"}}});
}

CXTPControl* CXTPCustomizeCommandsPage::AddCommandToBar(CXTPToolBar* bar, UINT id) {
    CXTPCommandBars* bars = m_customizeSheet->GetCommandBars();
    if (!bar || !bars || !id)
        return nullptr;
    // The frame gets the first chance to supply a special control for the id; if it returns null,
    // a plain button is added instead.
    CXTPControl* made = bars->createControlByFrame(bar, id, TRUE);
    return made ? bar->GetControls()->Add(made, id) : bar->GetControls()->Add(xtpControlButton, id);
}

BOOL CXTPCustomizeCommandsPage::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    // The list objects have no window until they are attached here, so this must come before the
    // first AddString.
    m_categoryList.SubclassDlgItem(XTP_IDC_CATEGORIES, this);
    m_commandList.SubclassDlgItem(XTP_IDC_COMMANDS, this);
    m_barList.SubclassDlgItem(XTP_IDC_TOOLBARS, this);
    for (const Category& c : m_categories) m_categoryList.AddString(c.name.c_str());
    if (CXTPCommandBars* bars = m_customizeSheet->GetCommandBars())
        for (int i = 0; i < bars->GetCount(); ++i) m_barList.AddString(bars->GetAt(i)->GetTitle());
    m_barList.SetCurSel(0);
    if (!m_categories.empty()) {
        // Selecting by code sends no LBN_SELCHANGE, so OnCategoryChanged won't run and the
        // commands have to be filled in explicitly.
        m_categoryList.SetCurSel(0);
        fillCommands();
    }
    return TRUE;
}

void CXTPCustomizeCommandsPage::fillCommands() {
    // Cleared before the selection is checked, so that having no category selected leaves an empty
    // list, not the old commands.
    m_commandList.ResetContent();
    const int sel = m_categoryList.GetCurSel();
    if (sel < 0 || sel >= static_cast<int>(m_categories.size()))
        return;
    for (const Command& c : m_categories[static_cast<size_t>(sel)].commands) {
        // Uses the row AddString reports, which keeps each id with its caption even if the list
        // were sorted.
        const int at = m_commandList.AddString(c.caption.c_str());
        m_commandList.SetItemData(at, c.id);
    }
}

void CXTPCustomizeCommandsPage::OnCategoryChanged() {
    fillCommands();
}

void CXTPCustomizeCommandsPage::OnAdd() {
    CXTPCommandBars* bars = m_customizeSheet->GetCommandBars();
    const int command = m_commandList.GetCurSel();
    if (!bars || command < 0)
        return;
    // The item data is the command id stored by fillCommands, narrowed back to UINT.
    AddCommandToBar(bars->GetAt(m_barList.GetCurSel()),
                    static_cast<UINT>(m_commandList.GetItemData(command)));
}

// --- the options page ---------------------------------------------------------

CXTPCustomizeOptionsPage::CXTPCustomizeOptionsPage(CXTPCustomizeSheet* sheet)
    : CPropertyPage(kOptionsTemplate), m_customizeSheet(sheet) {}

BOOL CXTPCustomizeOptionsPage::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    CXTPCommandBars* bars = m_customizeSheet->GetCommandBars();
    // The first toolbar stands for all of them. If the bars differ, the box shows only that bar's
    // setting, and OnApply then gives every bar the same one.
    const bool below = bars && bars->GetCount() > 0 && bars->GetAt(0)->IsTextBelowIcons();
    CheckDlgButton(XTP_IDC_TEXTBELOW, below ? BST_CHECKED : BST_UNCHECKED);
    return TRUE;
}

// Writes the setting to all the toolbars before the base class finishes the apply, whose result is
// returned.
BOOL CXTPCustomizeOptionsPage::OnApply() {
    CXTPCommandBars* bars = m_customizeSheet->GetCommandBars();
    const BOOL below = IsDlgButtonChecked(XTP_IDC_TEXTBELOW) == BST_CHECKED;
    if (bars)
        for (int i = 0; i < bars->GetCount(); ++i) bars->GetAt(i)->ShowTextBelowIcons(below);
    return CPropertyPage::OnApply();
}
