// Resource and command ids of the compose window and its header bar.
#pragma once

// Menu, tool bar and header bar template of the compose window.
#define IDR_SENDFAX 164
#define IDR_PICTURE_BAR 172
#define IDB_ATTACH_IMAGES 158
#define IDB_SENDFAX_TOOLBAR 165
#define IDB_PICTURE_BAR 173

// Commands of the compose window.
#define ID_SENDFAX_NOW 32809
#define ID_SENDFAX_EXPRESS 32810
#define ID_SENDFAX_NEW 32911
#define ID_SENDFAX_SAVE 32815
#define ID_SENDFAX_DRAFT 32816
#define ID_SENDFAX_CLOSE 32817
#define ID_SENDFAX_VIEW_TOOLBAR 32818
#define ID_SENDFAX_VIEW_STATUS 32819
#define ID_SENDFAX_IMAGE_EDIT 32844
#define ID_SENDFAX_ADD_ATTACH 32834
#define ID_ATTACH_DELETE 32877
#define ID_ATTACH_OPEN 32878

// The page view's commands on the header bar's picture tool bar.
#define ID_PAGE_PREV 32828
#define ID_PAGE_NEXT 32829
#define ID_PAGE_ZOOM_IN 32824
#define ID_PAGE_ZOOM_OUT 32826
#define ID_PAGE_ACTUAL 32827
#define ID_PAGE_ROTATE_LEFT 32830
#define ID_PAGE_ROTATE_RIGHT 32831
#define ID_PAGE_CUT 32832
#define ID_PAGE_UNDO 32833
#define ID_PAGE_SEAL 32821
#define ID_PAGE_NOTE 32823
#define ID_PAGE_SAVE 32866

// Header bar: the bar and its controls.
#define IDD_SUBJECT_BAR 164
#define IDC_SUBJECT_BAR 106
#define IDC_LABEL_SENDTO 107
#define IDC_LABEL_COPYTO 108
#define IDC_LABEL_SUBJECT 109
#define IDC_LABEL_ATTACH 110
#define IDC_SENDTO 111
#define IDC_COPYTO 112
#define IDC_SUBJECT 113
#define IDC_ATTACH_LIST 114
#define IDC_SEND_DATE 122
#define IDC_SEND_TIME 123
#define IDC_LABEL_TIMER 124
#define IDC_COUNTER 125
#define IDC_SELECT_ADDR 13800

// The status bar's key indicators (the class library's ids).
#ifndef ID_INDICATOR_CAPS
#define ID_INDICATOR_CAPS 0xE0E1
#define ID_INDICATOR_NUM 0xE0E2
#define ID_INDICATOR_SCRL 0xE0E3
#endif

// Strings.
#define IDS_LABEL_SENDTO 32874
#define IDS_LABEL_COPYTO 32875
#define IDS_LABEL_SUBJECT 32876
#define IDS_LABEL_ATTACH 32877
#define IDS_LABEL_TIMER 32878
#define IDS_NO_FAX_FILE 61489
#define IDS_NO_NUMBER 61490
#define IDS_ASK_SAVE 61491
#define IDS_TOO_MANY_NUMBERS 61536
#define IDS_SENDER_TITLE 61555
#define IDS_ENTER_NUMBER 61564
