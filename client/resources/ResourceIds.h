// Resource ids of the client: menus, dialogs, icons, bitmaps, cursors,
// controls, and the commands their items send.
#pragma once

// Menus.
#define IDR_TRAYMENU 152

// Dialogs.
#define IDD_ABOUTBOX 100
#define IDD_LOGIN 277
#define IDD_USERATTR 283
#define IDD_WAIT 284
#define IDD_GDNOTIFY 287

// Icons, bitmaps, cursors.
#define IDR_MAINFRAME 128
#define IDC_HAND_CURSOR 155
#define IDB_NOTIFIER_SKIN 221

// Controls.
#define IDC_NOTICE_TEXT 1001
#define IDC_ABOUT_TEXT 1191
#define IDC_ABOUT_LOGO 1221
#define IDC_ABOUT_PICTURE 1224
#define IDC_ABOUT_EDITION 1272
#define IDC_USERATTR_TAB 1273
#define IDC_NOTICE_REMARK 1282
#define IDC_NOTICE_LINK 1283

// Commands.
#define ID_RECEIVE_FAX 32777
#define ID_COMPOSE_FAX 32791
#define ID_SHOW_MAINWINDOW 32807
#define ID_EXIT_FROM_TRAY 32876
#define ID_ONLINE 32891
