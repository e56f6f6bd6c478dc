// The mailbox panes' resources: the strings of the folder tree and the fax
// list, the pop-up menu 231, the folder icons and the list's bitmaps.
#include <cstdint>
#include <vector>

#include "client/resources/FrameIds.h"
#include "client/resources/MailboxViewIds.h"
#include "client/resources/Resources.h"
#include "platform/mfc/Resources.h"
#include "platform/user/Menu.h"

namespace resources {

namespace {

const vplat::mfc::StringEntry kStrings[] = {
    {IDS_COL_NAME, "名字"},
    {IDS_COL_DATE, "日期"},
    {IDS_COL_PAGES, "页数"},
    {IDS_COL_NUMBER, "传真号码"},
    {IDS_COL_COMPANY, "公司名称"},
    {IDS_COL_TOPIC, "传真主题"},
    {IDS_CAPTION_TOPIC, "主题：  "},
    {IDS_NO_SENT_FAX, "找不到相关的原始传真件，或者原始的传真件已经被删除！"},
    {IDS_SELECT_FAX, "请选择传真"},
    {IDS_ACCOUNTS_CAPTION, "传真帐户"},
    {IDS_CAPTION_NUMBER, "传真号码:"},
};

using Item = vplat::MenuTemplateItem;

// Sub-menus by position: 0 the fax list's, 3 the preview pane's, 4 the page
// view's, 5 the failed folder's, 8 the account's and 9 the folder's; the
// others are not used by these panes.
const Item kPopups[] = {
    {0, MF_POPUP, 0, "传真(&X)"},
    {1, MF_STRING, ID_FAX_REPLY, "回复传真(&R)...\tCTRL+R"},
    {1, MF_STRING, ID_FAX_FORWARD, "转发传真(&T)..."},
    {1, MF_STRING, ID_FAX_SENDAGAIN, "重新发送(&N)..."},
    {1, MF_SEPARATOR, 0, nullptr},
    {1, MF_STRING, ID_FAX_DELETE, "删除传真(&D)..."},
    {1, MF_STRING, ID_FAX_DELETE_ALL, "删除所有(&A)..."},
    {0, MF_POPUP, 0, "传真附件(&F)"},
    {1, MF_STRING, 32871, "打开(&O)...\tCtrl+O"},
    {1, MF_STRING, 32872, "另存为(&A)..."},
    {1, MF_STRING, 32873, "打印(&P)...\tCtrl+P"},
    {0, MF_POPUP, 0, "__LIST_ATTACHFILE__"},
    {1, MF_STRING, 32877, "删除附件"},
    {1, MF_STRING, 32878, "打开附件"},
    {0, MF_POPUP, 0, "__FAXCONTENTVIEWPOP_"},
    {1, MF_STRING, 1017, "起始一页"},
    {1, MF_STRING, 1000, "上一页"},
    {1, MF_STRING, 1002, "下一页"},
    {1, MF_STRING, 1018, "最后一页"},
    {1, MF_SEPARATOR, 0, nullptr},
    {1, MF_STRING, 1016, "跳到页头"},
    {1, MF_STRING, 1015, "跳到页尾"},
    {1, MF_SEPARATOR, 0, nullptr},
    {1, MF_STRING, 1003, "原图大小"},
    {1, MF_STRING, 1004, "图像放大"},
    {1, MF_STRING, 1005, "图像缩小"},
    {1, MF_SEPARATOR, 0, nullptr},
    {1, MF_STRING, 1020, "左旋"},
    {1, MF_STRING, 1008, "右旋"},
    {0, MF_POPUP, 0, "__FAXVIEWPOP_"},
    {1, MF_STRING, 1017, "起始一页"},
    {1, MF_STRING, 1018, "最后一页"},
    {1, MF_STRING, 1016, "跳到页头"},
    {1, MF_STRING, 1015, "跳到页尾"},
    {0, MF_POPUP, 0, "__FAILED__"},
    {1, MF_STRING, ID_FAX_RESEND_FAILED, "重新发送(&N)..."},
    {1, MF_STRING, ID_FAX_RESEND_ALL_FAILED, "全部重发(&A)..."},
    {1, MF_SEPARATOR, 0, nullptr},
    {1, MF_STRING, ID_FAX_DELETE, "删除传真(&D)..."},
    {1, MF_STRING, ID_FAX_DELETE_ALL, "删除所有(&A)..."},
    {0, MF_POPUP, 0, "_6_"},
    {1, MF_STRING, 32848, "属性"},
    {1, MF_STRING, 32849, "删除"},
    {1, MF_STRING, 32850, "查找"},
    {0, MF_POPUP, 0, "_7_"},
    {1, MF_STRING, 32845, "新建地址卡"},
    {1, MF_STRING, 32846, "新建组"},
    {1, MF_STRING, 32847, "新建文件夹"},
    {0, MF_POPUP, 0, "_Account_"},
    {1, MF_STRING, ID_ACCOUNT_BACKUP, "备份"},
    {1, MF_STRING, ID_ACCOUNT_RESTORE, "恢复"},
    {1, MF_SEPARATOR, 0, nullptr},
    {1, MF_STRING, ID_ACCOUNT_PROPERTIES, "属性"},
    {0, MF_POPUP, 0, "_Folder_"},
    {1, MF_STRING, ID_FOLDER_IMPORT, "导入..."},
    {1, MF_STRING, ID_FOLDER_EXPORT, "导出..."},
    {1, MF_SEPARATOR, 0, nullptr},
    {1, MF_STRING, ID_FOLDER_PROPERTIES, "属性"},
};

// A 16 x 16 folder (or, for the account, a card) in the colour, on a
// transparent field.
std::vector<uint32_t> folderIcon(uint32_t colour, bool card) {
    // The size must agree with the 16, 16 given to registerIcon, since the returned vector carries
    // no dimensions.
    constexpr int n = 16;
    // Zero has an alpha of 0, which is the transparent field; drawn pixels get 0xFF in the top
    // byte.
    std::vector<uint32_t> px(n * n, 0);
    for (int y = 3; y < 14; ++y)
        for (int x = 1; x < 15; ++x) {
            // The tab is made by leaving pixels out: rows 3 and 4 are skipped from column 7 on, so
            // only columns 1 to 6 rise above the folder's body. A card skips nothing and stays a
            // full rectangle.
            const bool tab = y < 5 && x > 6;
            if (!tab || card)
                px[y * n + x] = 0xFF000000 | colour;
        }
    // The white line on row 8 comes after the fill, which would otherwise paint over it.
    for (int x = 3; x < 13; ++x) px[8 * n + x] = 0xFFFFFFFF;
    return px;
}

// count images of width w x h side by side on the mask colour, each a
// square of its own shade.
std::vector<uint32_t> strip(int count, int w, int h, uint32_t mask, uint32_t base) {
    // Filling with the mask first leaves a 2 pixel border around each square, as the loops below
    // only touch the inside.
    std::vector<uint32_t> px(static_cast<size_t>(w * count * h), mask);
    // A row is w * count pixels long, so image i starts at column i * w. With count 2 and w 18,
    // pixel (2, 2) of image 1 lies at 2 * 36 + 18 + 2 = 92. The shade is added as one whole
    // number, so a channel can carry into the next, and the final mask drops what passes 24 bits:
    // image 9 on 0x305070 gives 0x1094D90, stored as 0x094D90.
    for (int i = 0; i < count; ++i)
        for (int y = 2; y < h - 2; ++y)
            for (int x = 2; x < w - 2; ++x)
                px[static_cast<size_t>(y * w * count + i * w + x)] =
                    (base + static_cast<uint32_t>(i) * 0x00181C20u) & 0xFFFFFF;
    return px;
}

}  // namespace

void registerMailboxViewResources() {
    // The search dialog is registered from here; registerClientResources does not call it itself.
    registerMailboxSearchDialog();
    vplat::mfc::registerStrings(kStrings);
    // All ten pop-ups share this one menu id and are told apart by position, so a new level 0 row
    // belongs at the end; put in earlier, it would shift the positions after it.
    vplat::registerMenuTemplate(IDR_MAILBOX_POPUPS, kPopups);
    vplat::mfc::registerIcon(IDI_ACCOUNT_ITEM, 16, 16, folderIcon(0x3060C0, true));
    // The icon ids are not consecutive, so they are listed in the order that sets their shade.
    const UINT folders[] = {IDI_FOLDER_1, IDI_FOLDER_2, IDI_FOLDER_3, IDI_FOLDER_4,
                            IDI_FOLDER_5, IDI_FOLDER_6, IDI_FOLDER_7, IDI_FOLDER_8};
    // The bound repeats the length of the list above and must change with it. Green rises by 8 and
    // blue by 16 a step, from 0xD0A030 to 0xD0D8A0 at i = 7, without a carry between channels.
    for (UINT i = 0; i < 8; ++i)
        vplat::mfc::registerIcon(folders[i], 16, 16, folderIcon(0xD0A030 + i * 0x000810, false));
    // The registered width is the whole strip, image width times count, and must match the count
    // and width given to strip.
    vplat::mfc::registerBitmap(IDB_LIST_LARGE, 32 * 2, 32, strip(2, 32, 32, 0xFFFFFF, 0x4060A0));
    vplat::mfc::registerBitmap(IDB_LIST_SMALL, 18 * 2, 16, strip(2, 18, 16, 0xFF0000, 0x4060A0));
    vplat::mfc::registerBitmap(IDB_HEADER_CLIP, 16, 16, strip(1, 16, 16, 0xC0C0C0, 0x505050));
    vplat::mfc::registerBitmap(IDB_HEADER_FLAG, 16, 16, strip(1, 16, 16, 0xC0C0C0, 0xA04040));
    vplat::mfc::registerBitmap(IDB_SEARCH_IMAGES, 16 * 10, 16,
                               strip(10, 16, 16, 0xFF00FF, 0x305070));
}

}  // namespace resources
