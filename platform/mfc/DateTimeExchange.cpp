/*
 * Carries a date between a picker and a COleDateTime, with "no date" on one side standing for a
 * null value on the other.
 */
#include "platform/mfc/DateTimeExchange.h"

#include "platform/mfc/CommonControls.h"
#include "platform/mfc/Controls.h"
#include "platform/mfc/Wnd.h"

void DDX_DateTimeCtrl(CDataExchange* dx, int id, COleDateTime& value) {
    if (dx->m_bFailed)
        return;
    HWND h = dx->PrepareCtrl(id);
    if (!h)
        return;
    SYSTEMTIME time{};
    if (dx->m_bSaveAndValidate) {
        if (::SendMessageA(h, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&time)) == GDT_VALID)
            value = COleDateTime(time);
        else
            value.SetStatus(COleDateTime::null);  // the picker shows "no date"
        return;
    }
    // GDT_NONE clears the picker's date and takes effect only on a picker with DTS_SHOWNONE.
    if (value.GetAsSystemTime(time))
        ::SendMessageA(h, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&time));
    else
        ::SendMessageA(h, DTM_SETSYSTEMTIME, GDT_NONE, 0);
}
