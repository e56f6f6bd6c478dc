// The SMS window's resources: its strings, menu 232 and tool bar 232 with
// the bar's pictures. The recipient bar's template (164) is the compose
// window's, registered with its resources.
#include <cstdint>
#include <vector>

#include "client/resources/Resources.h"
#include "client/resources/SmsIds.h"
#include "platform/mfc/Resources.h"
#include "platform/user/Menu.h"

namespace resources {

namespace {

const vplat::mfc::StringEntry kStrings[] = {
    {IDS_SMS_TITLE, "短消息"},
    {IDS_SMS_RECIPIENT, "收信人:"},
    {IDS_SMS_NOTE, "说明：每条短信只能发送80个文字，内容长度超出会自动分多条短信发送。"},
    {IDS_SMS_TREE_CAPTION, "短信模板"},
};

using Item = vplat::MenuTemplateItem;

const Item kMenu[] = {
    {0, MF_POPUP, 0, "文件(&F)"},
    {1, MF_STRING, ID_SMS_SEND, "发送(&S)"},
    {1, MF_SEPARATOR, 0, nullptr},
    {1, MF_STRING, ID_SMS_ADD_TEMPLATE, "添加模板(&A)"},
    {1, MF_STRING, ID_SMS_EDIT_TEMPLATE, "编辑模板(&E)"},
    {1, MF_STRING, ID_SMS_DELETE_TEMPLATE, "删除模板(&D)"},
    {1, MF_SEPARATOR, 0, nullptr},
    {1, MF_STRING, ID_SMS_CLOSE, "关闭(&C)"},
    {0, MF_POPUP, 0, "查看(&V)"},
    {1, MF_STRING, 59392, "工具栏(&T)"},
    {1, MF_STRING, 59393, "状态栏(&S)"},
};

// One 16 x 15 picture a button on the tool bar's mask grey: a sheet with
// lines for the templates, an envelope for sending.
std::vector<uint32_t> toolBarStrip(int count) {
    constexpr int w = 16, h = 15;
    std::vector<uint32_t> px(static_cast<size_t>(w * count * h), 0xC0C0C0);
    for (int i = 0; i < count; ++i)
        for (int y = 2; y < h - 2; ++y)
            for (int x = 3; x < w - 3; ++x) {
                const bool edge = y == 2 || y == h - 3 || x == 3 || x == w - 4;
                const bool line = i < count - 1 && y % 3 == 0;
                px[static_cast<size_t>(y * w * count + i * w + x)] =
                    edge || line ? 0x204060u + static_cast<uint32_t>(i) * 0x201000u : 0xF8F8F0u;
            }
    return px;
}

}  // namespace

void registerSmsResources() {
    vplat::mfc::registerStrings(kStrings);
    vplat::registerMenuTemplate(IDR_SMSFRM, kMenu);
    vplat::mfc::registerBitmap(IDR_SMSFRM, 16 * 4, 15, toolBarStrip(4));
    vplat::mfc::registerToolBar(
        {IDR_SMSFRM,
         16,
         15,
         {ID_SMS_ADD_TEMPLATE, ID_SMS_EDIT_TEMPLATE, ID_SMS_DELETE_TEMPLATE, 0, ID_SMS_SEND},
         IDR_SMSFRM});
}

}  // namespace resources
