// The string table entries of start-up and the main window.
#include "client/resources/FrameIds.h"
#include "client/resources/Resources.h"
#include "platform/mfc/Resources.h"

namespace resources {

namespace {

// The IDR_MAINFRAME entry is a document template string in the class library's seven-field layout,
// split at the newlines and read by position: window title, document name, File New name, filter
// name, filter extension, registry type id and registry type name. Fields 2, 4 and 5 are empty
// here, yet their newlines must stay or the later fields move into the wrong places.
const vplat::mfc::StringEntry kFrameStrings[] = {
    {IDR_MAINFRAME, "Velmora\n\nVelmora\n\n\nVelmora.Document\nVelmora Document"},
    {IDS_CONFIG_LOST, "系统异常－配置文件丢失"},
    {IDS_MAINMENU_TITLE, "主菜单"},
    {IDS_TOOLBAR_TITLE, "工具栏"},
    {IDS_OUTBOX_EMPTY, "发件箱里没有传真件"},
    {IDS_ACCOUNT_PROPS_TITLE, "帐户属性"},
    {IDS_COMPOSE_TITLE, "撰写传真"},
    {IDS_REPLY_TITLE, "回复传真"},
    {IDS_FORWARD_TITLE, "转发传真"},
    {IDS_EDIT_TITLE, "编辑传真"},
    {IDS_LANGUAGE, "CN"},
    {IDS_INDICATOR_STATE, "状态:脱机"},
    {IDS_INDICATOR_ACCOUNT, "帐号:"},
    {IDS_INDICATOR_FAXSTATE, "传真状态:"},
    {IDS_STATE_OFFLINE, "脱机"},
    {IDS_STATE_ONLINE, "联机"},
    {IDS_STATE_FAILED, "注册失败"},
    {IDS_INDICATOR_USERS, "在线用户:"},
    {IDS_CONFIG_INVALID,
     "Config.xml配置文件无效：\n可能文件被认为修改。\n联系Quillane客户服务中心"},
    // Tool bar buttons: the caption below the icon, then the tip.
    {ID_RECEIVE_FAX, "接收\n接收传真"},
    {ID_SEND_FAX, "发送\n发送传真"},
    {ID_COMPOSE_FAX, "撰写\n撰写传真"},
    {ID_FAX_REPLY, "回复\n回复传真"},
    {ID_FAX_FORWARD, "转发\n转发传真"},
    {ID_FAX_DELETE, "删除\n删除传真"},
    {ID_ADDRESS_BOOK, "地址薄\n地址薄"},
    {ID_SELF_SERVICE, "自助服务\n自助服务"},
    {ID_SMS_NOTICE, "短信\n短信通知"},
    {ID_VOICE_NOTICE, "语音\n语音通知"},
    {ID_FAX_SEARCH, "查询\n查询传真"},
    {ID_WEB_BACK, "后退\n后退"},
    {ID_WEB_FORWARD, "前进\n前进"},
    {ID_WEB_STOP, "停止\n停止"},
    {ID_WEB_REFRESH, "刷新\n刷新"},
    {ID_WEB_HOME, "主页\n主页"},
    {1000, "首页\n第一页"},
    {1002, "上页\n上一页"},
    {1003, "下页\n下一页"},
    {1004, "放大\n放大"},
    {1005, "缩小\n缩小"},
    {1008, "旋转\n旋转"},
    {1020, "打印\n打印"},
};

}  // namespace

void registerFrameStrings() {
    // The array itself is passed, with neither a count nor an end marker, so a new row needs no
    // other change in this file.
    vplat::mfc::registerStrings(kFrameStrings);
}

}  // namespace resources
