// The string table entries of the fax server session.
#include <iterator>

#include "client/resources/Resources.h"
#include "client/resources/SessionIds.h"
#include "platform/mfc/Resources.h"

namespace resources {
namespace {

// IDS_DOWNLOADING takes a string and then an int. The percent sign after the number is the
// full-width character, so it is not doubled as an ASCII one would have to be in a format.
// IDS_LOGIN_FAILED takes one string.
const vplat::mfc::StringEntry kStrings[] = {
    {IDS_NO_FAXUSER, "您没有填写网络传真号，如果没有申请网络传真号，请联系客户服务中心！"},
    {IDS_UPDATE_RUNNING, "正在升级中...,请稍后！"},
    {IDS_UPDATE_CHECKING, "正在检查更新...,请稍后！"},
    {IDS_UPDATE_NOCONNECT, "更新程序时，连接服务失败！"},
    {IDS_UPDATE_LAST, "您当前使用的程序已经是最新版本！"},
    {IDS_RECEIVE_FAILED, "接收传真件失败！"},
    {IDS_FAX_ARRIVED, "您有传真件，请阅览！"},
    {IDS_UNKNOWN, "未知"},
    {IDS_UPDATE_FAILED, "系统升级失败！"},
    {IDS_UPDATE_NONE, "没有最新的版本！"},
    {IDS_DOWNLOADING, "正在下载... ...\n\r%s ... ...%d％！"},
    {IDS_NO_ATTACHMENT, "没有附件！"},
    {IDS_CONNECT_TIMEOUT, "连接传真服务器超时。"},
    {IDS_LOGIN_FAILED, "登入网络传真服务失败：%s!"},
    {IDS_TAKEN_OVER, "您的帐号已经在另一台机器登入！"},
    {IDS_DOWNLOAD_FAILED, "下载文件失败！"},
};

}  // namespace

void registerSessionStrings() {
    // The table's length travels with the array, so rows can be added freely above.
    vplat::mfc::registerStrings(kStrings);
}

}  // namespace resources
