// Data exchange for date pickers: the picker's date and time into a date
// value and back.
#pragma once

#include "platform/mfc/DataExchange.h"
#include "platform/mfc/OleDateTime.h"

void DDX_DateTimeCtrl(CDataExchange* dx, int id, COleDateTime& value);
