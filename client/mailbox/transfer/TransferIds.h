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

// The attachment pane: its bitmap and the commands of popup 1 of menu 231.
#define IDB_ATTACH_ICONS 158
#define ID_ATTACH_OPEN 32871
#define ID_ATTACH_SAVE_AS 32872
#define ID_ATTACH_PRINT 32873

// The receive dialog.
#define IDD_RCVFAX 180
#define IDC_RCV_PROGRESS 1035
#define IDC_RCV_SPARE 1038
#define IDC_RCV_LINE 1039
#define IDC_RCV_STATUS 1040
#define IDC_RCV_ICON 1163
