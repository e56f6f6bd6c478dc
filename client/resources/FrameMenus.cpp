// The main window's menus (128, and 274 for the "webfax" login mode) and
// its tool bars (137 main, 274 web, 281 picture).
#include "client/resources/FrameIds.h"
#include "client/resources/Resources.h"
#include "platform/mfc/App.h"
#include "platform/mfc/Resources.h"
#include "platform/user/Keyboard.h"
#include "platform/user/Menu.h"

namespace resources {

namespace {

using Item = vplat::MenuTemplateItem;

// Defines the main window's two menus, its shortcut keys and its three tool bars, and registers
// them under their ids. Menu items, keys and buttons that do the same thing carry the same command
// id, so one handler answers all of them. The bars' pictures are registered by
// registerFrameImages, and their counts must fit the buttons listed here. All of this has to be in
// place before the frame window loads its menus and bars.
constexpr UINT kEditUndo = 0xE12B, kEditCut = 0xE123, kEditCopy = 0xE122, kEditPaste = 0xE125;

// The recent file item marks the place where MFC puts the list of recent files. Shortcut texts
// after a tab are for display, and the keys themselves come from kMainAccelerators, so change both
// together.
const Item kMainMenu[] = {
    {0, MF_POPUP, 0, "文件(&F)"},
    {1, MF_STRING, ID_RECEIVE_FAX, "接收传真(&R)"},
    {1, MF_STRING, ID_SEND_FAX, "发送传真(&S)"},
    {1, MF_SEPARATOR, 0, nullptr},
    {1, MF_STRING, ID_FILE_PRINT, "打印(&P)...\tCtrl+P"},
    {1, MF_STRING, ID_FILE_PRINT_PREVIEW, "打印预览(&V)"},
    {1, MF_STRING, ID_FILE_PRINT_SETUP, "打印设置(&R)..."},
    {1, MF_SEPARATOR, 0, nullptr},
    {1, MF_STRING, ID_FILE_MRU_FILE1, "最近文件"},
    {1, MF_SEPARATOR, 0, nullptr},
    {1, MF_STRING, ID_APP_EXIT, "退出(&X)"},
    {0, MF_POPUP, 0, "编辑(&E)"},
    {1, MF_STRING, kEditUndo, "撤消(&U)\tCtrl+Z"},
    {1, MF_SEPARATOR, 0, nullptr},
    {1, MF_STRING, kEditCut, "剪切(&T)\tCtrl+X"},
    {1, MF_STRING, kEditCopy, "复制(&C)\tCtrl+C"},
    {1, MF_STRING, kEditPaste, "粘贴(&P)\tCtrl+V"},
    {1, MF_SEPARATOR, 0, nullptr},
    {1, MF_STRING, ID_FAX_SEARCH, "查询(&S)...\tCtrl+S"},
    {0, MF_POPUP, 0, "查看(&V)"},
    {1, MF_STRING, ID_VIEW_TOOLBAR, "工具栏(&T)"},
    {1, MF_STRING, ID_VIEW_STATUS_BAR, "状态栏(&S)"},
    {1, MF_SEPARATOR, 0, nullptr},
    {1, MF_STRING, ID_THEME_OFFICEXP, "OfficeXp界面风格"},
    {1, MF_STRING, ID_THEME_OFFICE2000, "Office2000界面风格"},
    {1, MF_STRING, ID_THEME_OFFICE2003, "Office2003界面风格"},
    {1, MF_STRING, ID_THEME_WINXP, "WindowXP界面风格"},
    {1, MF_STRING, ID_THEME_VS2005, "Visual Studio 2005 风格"},
    {1, MF_STRING, ID_THEME_BEVEL, "Velmora界面风格"},
    {1, MF_STRING, ID_THEME_FANCY, "蓝色风暴"},
    {0, MF_POPUP, 0, "传真(&X)"},
    {1, MF_STRING, ID_COMPOSE_FAX, "撰写传真(&N)...\tCTRL+N"},
    {1, MF_STRING, ID_FAX_REPLY, "回复传真(&R)"},
    {1, MF_STRING, ID_FAX_FORWARD, "转发传真(&F)"},
    {1, MF_SEPARATOR, 0, nullptr},
    {1, MF_STRING, ID_FAX_DELETE, "删除(&D)"},
    {0, MF_POPUP, 0, "帐户(&A)"},
    {1, MF_STRING, ID_ACCOUNT_NEW, "新建(&N)..."},
    {1, MF_STRING, ID_ACCOUNT_RENAME, "重命名(&R)"},
    {1, MF_STRING, ID_ACCOUNT_DELETE, "删除(&D)"},
    {1, MF_SEPARATOR, 0, nullptr},
    {1, MF_STRING, ID_ACCOUNT_PROPERTIES, "属性(&A)..."},
    {0, MF_POPUP, 0, "工具(&T)"},
    {1, MF_STRING, ID_ADDRESS_BOOK, "地址薄(&D)..."},
    {1, MF_STRING, ID_SMS_NOTICE, "短信通知(&M)"},
    {1, MF_STRING, ID_VOICE_NOTICE, "语音通知(&M)"},
    {1, MF_STRING, ID_SEAL_MANAGER, "电子章管理(&M)..."},
    {1, MF_SEPARATOR, 0, nullptr},
    {1, MF_STRING, ID_BACKUP, "备份(&B)..."},
    {1, MF_STRING, ID_RESTORE, "恢复(&R)..."},
    {1, MF_STRING, ID_IMPORT, "导入(&I)..."},
    {1, MF_STRING, ID_EXPORT, "导出(&E)..."},
    {1, MF_SEPARATOR, 0, nullptr},
    {1, MF_STRING, ID_SELF_SERVICE, "自助服务(&A)\tF12"},
    {1, MF_STRING, ID_FORUM, "网络传真论坛BBS(&W)"},
    {0, MF_POPUP, 0, "帮助(&H)"},
    {1, MF_STRING, ID_HELP_TOPICS, "帮助主题(&H)"},
    {1, MF_STRING, ID_CHECK_UPDATE, "检查更新...(&U)"},
    {1, MF_SEPARATOR, 0, nullptr},
    {1, MF_STRING, ID_APP_ABOUT, "关于 (&A)..."},
};

// The smaller menu reuses the main menu's ids but drops the fax and tool popups. Positions
// therefore differ: counting from 0, the account popup is number 4 in the main menu and 3 here, so
// code that finds a popup by index must know which menu is loaded.
const Item kWebMenu[] = {
    {0, MF_POPUP, 0, "文件(&F)"},
    {1, MF_STRING, ID_FILE_MRU_FILE1, "最近文件"},
    {1, MF_SEPARATOR, 0, nullptr},
    {1, MF_STRING, ID_APP_EXIT, "退出(&X)"},
    {0, MF_POPUP, 0, "编辑(&E)"},
    {1, MF_STRING, kEditUndo, "撤消(&U)\tCtrl+Z"},
    {1, MF_SEPARATOR, 0, nullptr},
    {1, MF_STRING, kEditCut, "剪切(&T)\tCtrl+X"},
    {1, MF_STRING, kEditCopy, "复制(&C)\tCtrl+C"},
    {1, MF_STRING, kEditPaste, "粘贴(&P)\tCtrl+V"},
    {0, MF_POPUP, 0, "查看(&V)"},
    {1, MF_STRING, ID_VIEW_TOOLBAR, "工具栏(&T)"},
    {1, MF_STRING, ID_VIEW_STATUS_BAR, "状态栏(&S)"},
    {1, MF_SEPARATOR, 0, nullptr},
    {1, MF_STRING, ID_THEME_OFFICEXP, "OfficeXp界面风格"},
    {1, MF_STRING, ID_THEME_OFFICE2000, "Office2000界面风格"},
    {1, MF_STRING, ID_THEME_OFFICE2003, "Office2003界面风格"},
    {1, MF_STRING, ID_THEME_WINXP, "WindowXP界面风格"},
    {1, MF_STRING, ID_THEME_VS2005, "Visual Studio 2005 风格"},
    {0, MF_POPUP, 0, "帐户(&A)"},
    {1, MF_STRING, ID_ACCOUNT_PROPERTIES, "属性(&A)..."},
    {0, MF_POPUP, 0, "帮助(&H)"},
    {1, MF_STRING, ID_HELP_TOPICS, "帮助主题(&H)"},
    {1, MF_STRING, ID_CHECK_UPDATE, "检查更新...(&U)"},
    {1, MF_SEPARATOR, 0, nullptr},
    {1, MF_STRING, ID_APP_ABOUT, "关于 VELMORA(&A)..."},
};

// The main window's shortcuts, as its menus show them.
constexpr BYTE kCtrl = FVIRTKEY | FCONTROL;
// FVIRTKEY makes the second field a key code, and for letters this is the capital letter; a small
// 'n' would stand for another key. 0x7B is F12, as the menu shows, and has no FCONTROL, so it
// works without Ctrl. Ctrl+S searches here and does not save.
const ACCEL kMainAccelerators[] = {
    {kCtrl, 'N', ID_COMPOSE_FAX}, {kCtrl, 'S', ID_FAX_SEARCH},
    {kCtrl, 'P', ID_FILE_PRINT},  {kCtrl, 'Z', kEditUndo},
    {kCtrl, 'X', kEditCut},       {kCtrl, 'C', kEditCopy},
    {kCtrl, 'V', kEditPaste},     {FVIRTKEY, 0x7B, ID_SELF_SERVICE},
};

}  // namespace

void registerFrameMenus() {
    vplat::registerMenuTemplate(IDR_MAINMENU, kMainMenu);
    vplat::registerMenuTemplate(IDR_WEBMENU, kWebMenu);
    // The table goes under the frame's id, not under either menu's, so it has to be loaded by that
    // id.
    vplat::registerAcceleratorTable(IDR_MAINFRAME, kMainAccelerators);
}

void registerFrameToolBars() {
    // Images are counted without the separators. The fifteen entries hold four of them and so use
    // eleven images, and ID_SMS_NOTICE, entry 11 counting from 0, gets image 8.
    vplat::mfc::registerToolBar(
        {IDR_MAINTOOLBAR,
         16,
         15,
         {ID_RECEIVE_FAX, ID_SEND_FAX, 0, ID_COMPOSE_FAX, ID_FAX_REPLY, ID_FAX_FORWARD,
          ID_FAX_DELETE, 0, ID_ADDRESS_BOOK, ID_SELF_SERVICE, 0, ID_SMS_NOTICE, ID_VOICE_NOTICE, 0,
          ID_FAX_SEARCH},
         IDB_MAINTOOLBAR});
    vplat::mfc::registerToolBar(
        {IDR_WEBTOOLBAR,
         16,
         15,
         {ID_WEB_BACK, ID_WEB_FORWARD, ID_WEB_STOP, ID_WEB_REFRESH, ID_WEB_HOME},
         IDB_WEBTOOLBAR});
    // Pictures follow the place in this list and not the id: 1003 stands after 1005 and so takes
    // image 4, counting from 0. Seven buttons match the seven images drawn for IDB_PICTURETOOLBAR.
    vplat::mfc::registerToolBar({IDR_PICTURETOOLBAR,
                                 16,
                                 15,
                                 {1000, 0, 1002, 0, 1004, 1005, 1003, 0, 1008, 1020},
                                 IDB_PICTURETOOLBAR});
}

}  // namespace resources
