// Resource ids of the outbox sender and the receive dialog.
#pragma once

#define IDD_SENDFAX 179
#define IDC_SEND_PROGRESS 1035
#define IDC_SEND_STATUS 1038
#define IDC_SEND_FILE 1040
#define IDC_SEND_LINE 1121
#define IDC_SEND_CANCEL 1122
#define IDC_SEND_ICON 1162

#define IDS_SENDFAX_TITLE 61555
