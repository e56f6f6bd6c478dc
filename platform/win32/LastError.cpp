/*
 * Holds one last-error value for each thread and translates errno values into the platform's
 * codes. The value starts at 0 and stays until the same thread sets another, so a call that
 * succeeds without setting it leaves the old code in place.
 */
#include "platform/win32/LastError.h"

#include <cerrno>

namespace {
thread_local DWORD t_lastError = 0;
}

DWORD GetLastError() {
    return t_lastError;
}

void SetLastError(DWORD code) {
    t_lastError = code;
}

namespace vplat {

// Several errno values share one code, so the way back is not possible. ENOENT gives "file not
// found" even when a folder of the path is missing; a caller that must tell the two apart has to
// check the folder itself. Unlisted values become a general failure, never success.
DWORD win32ErrorFromErrno(int e) {
    switch (e) {
        case 0:
            return ERROR_SUCCESS;
        case ENOENT:
            return ERROR_FILE_NOT_FOUND;
        case ENOTDIR:
        case ELOOP:
            return ERROR_PATH_NOT_FOUND;
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
            return ERROR_ACCESS_DENIED;
        case EEXIST:
            return ERROR_FILE_EXISTS;
        case ENOTEMPTY:
            return ERROR_DIR_NOT_EMPTY;
        case EXDEV:
            return ERROR_NOT_SAME_DEVICE;
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return ERROR_DISK_FULL;
        case EBADF:
            return ERROR_INVALID_HANDLE;
        case ENOMEM:
            return ERROR_NOT_ENOUGH_MEMORY;
        case EINVAL:
            return ERROR_INVALID_PARAMETER;
        case ENAMETOOLONG:
            return ERROR_FILENAME_EXCED_RANGE;
        case EMFILE:
        case ENFILE:
            return ERROR_TOO_MANY_OPEN_FILES;
        case EBUSY:
        case ETXTBSY:
            return ERROR_SHARING_VIOLATION;
        case EAGAIN:
            return ERROR_LOCK_VIOLATION;
        case ENOEXEC:
            return ERROR_BAD_EXE_FORMAT;
        case EIO:
            return ERROR_IO_DEVICE;
        default:
            return ERROR_GEN_FAILURE;
    }
}

// Takes the value as an argument so that a caller can save errno before clean-up calls change it,
// as openNamed does around close.
void setLastErrorFromErrno(int e) {
    SetLastError(win32ErrorFromErrno(e));
}

}  // namespace vplat
