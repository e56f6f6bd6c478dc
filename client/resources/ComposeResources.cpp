// The compose window's resources: its strings, menu 164, tool bars 164 and
// 172, the header bar's template and the attachment list's images.
#include <cstdint>
#include <vector>

#include "client/resources/ComposeIds.h"
#include "client/resources/Resources.h"
#include "platform/mfc/Resources.h"
#include "platform/user/Menu.h"

namespace resources {

namespace {

// Registers the compose window's texts, menu, tool bars, placeholder pictures and header bar under
// their ids. Tables supply the texts and commands, and strip draws the button and attachment
// images when registration runs. Tool bars refer to their bitmap by id alone, so the order of the
// buttons decides which picture each one gets. The menu and the picture tool bar send the same
// page commands, which lets one handler serve both.
const vplat::mfc::StringEntry kStrings[] = {
    {IDS_LABEL_SENDTO, "传真号码:"},
    {IDS_LABEL_COPYTO, "抄送:"},
    {IDS_LABEL_SUBJECT, "主题:"},
    {IDS_LABEL_ATTACH, "附件:"},
    {IDS_LABEL_TIMER, "定时发送:"},
    {IDS_NO_FAX_FILE, "没有发现传真文件，请添加传真附件！"},
    {IDS_NO_NUMBER, "请填写传真号码或从地址薄选择！"},
    {IDS_ASK_SAVE, "是否要保存传真件？"},
    {IDS_TOO_MANY_NUMBERS, "收件人号码太长（多）！没有批量发送权限的用户每次只能发送80个号码。"},
    {IDS_SENDER_TITLE, "发送传真"},
    {IDS_ENTER_NUMBER, "请输入传真号码！"},
    {ID_INDICATOR_CAPS, "CAP"},
    {ID_INDICATOR_NUM, "NUM"},
    {ID_INDICATOR_SCRL, "SCRL"},
    {ID_SENDFAX_NOW, "立即发送传真\n立即发送"},
    {ID_SENDFAX_NEW, "新建传真\n新建"},
    {ID_SENDFAX_DRAFT, "保存到草稿\n保存"},
    {ID_SENDFAX_ADD_ATTACH, "添加附件\n添加附件"},
    {ID_PAGE_PREV, "上一页\n上页"},
    {ID_PAGE_NEXT, "下一页\n下页"},
    {ID_PAGE_ZOOM_IN, "放大\n放大"},
    {ID_PAGE_ZOOM_OUT, "缩小\n缩小"},
    {ID_PAGE_ACTUAL, "原图\n原图"},
    {ID_PAGE_ROTATE_LEFT, "左旋\n左旋"},
    {ID_PAGE_ROTATE_RIGHT, "右旋\n右旋"},
    {ID_PAGE_CUT, "剪切\n剪切"},
    {ID_PAGE_UNDO, "撤销\n撤销"},
    {ID_PAGE_SEAL, "盖章\n盖章"},
    {ID_PAGE_NOTE, "批注\n批注"},
    {ID_PAGE_SAVE, "保存\n保存"},
};

using Item = vplat::MenuTemplateItem;

// The text after a tab just displays a shortcut; the key itself works only through an accelerator
// or a key handler. 57643 is 0xE12B, the undo id that the main window's menu uses too, and the
// other edit items match in the same way. The cut item of the seal menu is a different command,
// ID_PAGE_CUT, which belongs to the page view.
const Item kMenu[] = {
    {0, MF_POPUP, 0, "传真(&F)"},
    {1, MF_STRING, ID_SENDFAX_NOW, "立即发送(&Z)\tAlt+S"},
    {1, MF_STRING, ID_SENDFAX_EXPRESS, "特快转递(&X)"},
    {1, MF_STRING, ID_SENDFAX_NEW, "新建传真(&N)"},
    {1, MF_STRING, ID_SENDFAX_DRAFT, "保存到草稿(&D)"},
    {1, MF_SEPARATOR, 0, nullptr},
    {1, MF_STRING, ID_SENDFAX_CLOSE, "关闭(&C)"},
    {0, MF_POPUP, 0, "编辑(&E)"},
    {1, MF_STRING, 57643, "撤消(&U)\tCtrl+Z"},
    {1, MF_SEPARATOR, 0, nullptr},
    {1, MF_STRING, 57635, "剪切(&T)\tCtrl+X"},
    {1, MF_STRING, 57634, "复制(&C)\tCtrl+C"},
    {1, MF_STRING, 57637, "粘贴(&P)\tCtrl+V"},
    {0, MF_POPUP, 0, "查看(&V)"},
    {1, MF_STRING, ID_SENDFAX_VIEW_TOOLBAR, "工具栏(&T)"},
    {1, MF_STRING, ID_SENDFAX_VIEW_STATUS, "状态栏(&S)"},
    {1, MF_STRING, ID_SENDFAX_IMAGE_EDIT, "图像编辑"},
    {0, MF_POPUP, 0, "添加(&A)"},
    {1, MF_STRING, ID_SENDFAX_ADD_ATTACH, "添加附件(&A)..."},
    {0, MF_POPUP, 0, "电子印章(&E)"},
    {1, MF_STRING, ID_PAGE_SEAL, "盖章"},
    {1, MF_STRING, ID_PAGE_NOTE, "批注"},
    {1, MF_STRING, ID_PAGE_ROTATE_LEFT, "左旋"},
    {1, MF_STRING, ID_PAGE_ROTATE_RIGHT, "右旋"},
    {1, MF_STRING, ID_PAGE_CUT, "剪切"},
    {1, MF_STRING, ID_PAGE_UNDO, "撤销"},
    {1, MF_STRING, ID_PAGE_ZOOM_IN, "放大"},
    {1, MF_STRING, ID_PAGE_ZOOM_OUT, "缩小"},
    {1, MF_STRING, ID_PAGE_ACTUAL, "原图"},
    {1, MF_STRING, ID_PAGE_PREV, "上页"},
    {1, MF_STRING, ID_PAGE_NEXT, "下页"},
    {1, MF_STRING, ID_PAGE_SAVE, "保存"},
};

// count images of w x h side by side on the mask colour, each a square of
// its own shade.
std::vector<uint32_t> strip(int count, int w, int h, uint32_t mask, uint32_t base) {
    // The size is that of the whole strip. Pixels not painted below keep the mask colour, which
    // leaves a margin of 2 around each square.
    std::vector<uint32_t> px(static_cast<size_t>(w * count * h), mask);
    for (int i = 0; i < count; ++i)
        for (int y = 2; y < h - 2; ++y)
            for (int x = 2; x < w - 2; ++x)
                px[static_cast<size_t>(y * w * count + i * w + x)] =
                    (base + static_cast<uint32_t>(i) * 0x00141820u) & 0xFFFFFF;
    return px;
}

}  // namespace

void registerComposeResources() {
    vplat::mfc::registerStrings(kStrings);
    vplat::registerMenuTemplate(IDR_SENDFAX, kMenu);
    // Five entries with one separator need four images, the number drawn for IDB_SENDFAX_TOOLBAR
    // below.
    vplat::mfc::registerToolBar(
        {IDR_SENDFAX,
         16,
         15,
         {ID_SENDFAX_NOW, ID_SENDFAX_NEW, ID_SENDFAX_DRAFT, 0, ID_SENDFAX_ADD_ATTACH},
         IDB_SENDFAX_TOOLBAR});
    // The twelve commands between the separators take the images from left to right, so moving a
    // button here also changes its picture.
    vplat::mfc::registerToolBar(
        {IDR_PICTURE_BAR,
         16,
         15,
         {ID_PAGE_PREV, 0, ID_PAGE_NEXT, 0, ID_PAGE_ZOOM_IN, ID_PAGE_ZOOM_OUT, ID_PAGE_ACTUAL, 0,
          ID_PAGE_ROTATE_LEFT, ID_PAGE_ROTATE_RIGHT, 0, ID_PAGE_CUT, ID_PAGE_UNDO, ID_PAGE_SEAL,
          ID_PAGE_NOTE, ID_PAGE_SAVE},
         IDB_PICTURE_BAR});
    vplat::mfc::registerBitmap(IDB_SENDFAX_TOOLBAR, 16 * 4, 15,
                               strip(4, 16, 15, 0xC0C0C0, 0x2060A0));
    vplat::mfc::registerBitmap(IDB_PICTURE_BAR, 16 * 12, 15, strip(12, 16, 15, 0xC0C0C0, 0x306030));
    // These images are 16 high, not 15 like those of the tool bars, and use pure red as the mask
    // colour.
    vplat::mfc::registerBitmap(IDB_ATTACH_IMAGES, 16 * 3, 16, strip(3, 16, 16, 0xFF0000, 0x4070B0));
    // The header bar's template gives just an id and a size; style, caption and items stay at
    // their defaults, so its controls do not come from here. Its id equals IDR_SENDFAX, which is
    // no clash because dialogs are a separate kind of resource.
    vplat::mfc::DialogTemplate bar;
    bar.id = IDD_SUBJECT_BAR;
    bar.cx = 940;
    bar.cy = 172;
    vplat::mfc::registerDialog(bar);
}

}  // namespace resources
