#include "printer/PrintErrorText.h"

#include "platform/spool/Spool.h"
#include "platform/win32/LastError.h"

std::string PrintErrorText(DWORD error) {
    struct Text {
        DWORD error;
        const char* text;
    };
    static const Text kTexts[] = {
        {ERROR_SUCCESS, "操作成功完成。"},
        {ERROR_FILE_NOT_FOUND, "系统找不到指定的文件。"},
        {ERROR_ACCESS_DENIED, "拒绝访问。"},
        {ERROR_INVALID_HANDLE, "句柄无效。"},
        {ERROR_INVALID_PARAMETER, "参数不正确。"},
        {ERROR_ALREADY_EXISTS, "当文件已存在时，无法创建该文件。"},
        {ERROR_UNKNOWN_PORT, "指定的端口未知。"},
        {ERROR_UNKNOWN_PRINTER_DRIVER, "打印机驱动程序未知。"},
        {ERROR_UNKNOWN_PRINTPROCESSOR, "打印处理器未知。"},
        {ERROR_INVALID_PRINTER_NAME, "打印机名无效。"},
        {ERROR_PRINTER_ALREADY_EXISTS, "打印机已经存在。"},
        {ERROR_PRINTER_DRIVER_IN_USE, "指定的打印机驱动程序当前正在使用。"},
        {ERROR_PRINT_PROCESSOR_ALREADY_INSTALLED, "指定的打印处理器已经安装。"},
        {RPC_S_SERVER_UNAVAILABLE, "RPC 服务器不可用。"},
    };
    for (const Text& t : kTexts)
        if (t.error == error)
            return t.text;
    return "未知错误 " + std::to_string(error) + "。";
}
