// Data exchange for date pickers: the picker's date and time into a date
// value and back. A picker with DTS_SHOWNONE showing "no date" gives a null
// value; a null or invalid value makes the picker show "no date".
#pragma once

#include "platform/mfc/DataExchange.h"
#include "platform/mfc/OleDateTime.h"

void DDX_DateTimeCtrl(CDataExchange* dx, int id, COleDateTime& value);
