// Resource ids of the mailbox panes: the folder tree, the fax list and the
// fax search.
#pragma once

#define IDR_MAILBOX_POPUPS 231

#define IDC_LEFT_CAPTION 104
#define IDC_LEFT_TREE 105

#define IDI_ACCOUNT_ITEM 222
#define IDI_FOLDER_1 263
#define IDI_FOLDER_2 223
#define IDI_FOLDER_3 224
#define IDI_FOLDER_4 226
#define IDI_FOLDER_5 227
#define IDI_FOLDER_6 225
#define IDI_FOLDER_7 230
#define IDI_FOLDER_8 251

#define IDB_LIST_LARGE 130
#define IDB_LIST_SMALL 131
#define IDB_HEADER_CLIP 167
#define IDB_HEADER_FLAG 168
#define IDB_SEARCH_IMAGES 14233

#define IDS_COL_NAME 61494
#define IDS_COL_DATE 61495
#define IDS_COL_PAGES 61496
#define IDS_COL_NUMBER 61497
#define IDS_COL_COMPANY 61498
#define IDS_COL_TOPIC 61499
#define IDS_CAPTION_TOPIC 61500
#define IDS_NO_SENT_FAX 61502
#define IDS_SELECT_FAX 61517
#define IDS_ACCOUNTS_CAPTION 61523
#define IDS_CAPTION_NUMBER 61558

// Commands of the fax list and the folder tree (reply 32792, forward 32793,
// move 32794 and delete 32795 are the main window's, in FrameIds.h).
#include "client/resources/FrameIds.h"
#define ID_FAX_DELETE_ALL 32884
#define ID_FAX_SENDAGAIN 32881
#define ID_FAX_RESEND_FAILED 32883
#define ID_FAX_RESEND_ALL_FAILED 32882
#define ID_LIST_ACCEPT_1 32771
#define ID_LIST_ACCEPT_2 32773
#define ID_ACCOUNT_BACKUP 32899
#define ID_ACCOUNT_RESTORE 32907
#define ID_FOLDER_IMPORT 32905
#define ID_FOLDER_EXPORT 32906
#define ID_FOLDER_PROPERTIES 32902

// The fax search dialog.
#define IDD_FAX_SEARCH 285
#define IDC_SEARCH_FOLDER 1281
#define IDC_SEARCH_NUMBER 1273
#define IDC_SEARCH_NAME 1056
#define IDC_SEARCH_COMPANY 1248
#define IDC_SEARCH_TOPIC 1276
#define IDC_SEARCH_AFTER 1278
#define IDC_SEARCH_AFTER_ON 1220
#define IDC_SEARCH_BEFORE 1279
#define IDC_SEARCH_BEFORE_ON 1221
#define IDC_SEARCH_REPORT 1280
