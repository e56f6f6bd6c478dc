#include "client/resources/ResourceIds.h"
#include "client/resources/Resources.h"
#include "platform/user/Menu.h"

namespace resources {

namespace {

// The tray icon's menu: one pop-up whose first item is its default.
const vplat::MenuTemplateItem kTrayMenu[] = {
    {0, MF_POPUP, 0, "托盘"},
    {1, MF_STRING, ID_SHOW_MAINWINDOW, "启动传真管理"},
    {1, MF_SEPARATOR, 0, nullptr},
    {1, MF_STRING, ID_COMPOSE_FAX, "撰写传真"},
    {1, MF_STRING, ID_RECEIVE_FAX, "接收传真"},
    {1, MF_STRING, ID_ONLINE, "联机"},
    {1, MF_SEPARATOR, 0, nullptr},
    {1, MF_STRING, ID_EXIT_FROM_TRAY, "退出"},
};

}  // namespace

void registerMenus() {
    vplat::registerMenuTemplate(IDR_TRAYMENU, kTrayMenu);
}

}  // namespace resources
