// The client's private window messages. The values are fixed: windows of
// separate threads and the printer tool's hand-over rely on them.
#pragma once

#define WM_TRAYSHOW 102
#define WM_TRAYHIDE 103
#define WM_SHOWNOTICE 116
#define WM_ADDPRINTEDFILES 117
#define WM_REFRESHFAXLIST 119
#define WM_REFRESHBOXVIEWS 120
#define WM_REFRESHLISTVIEW 121
#define WM_RELOADOUTBOX 128
#define WM_REPLYOK 12900
#define WM_STARTLOGIN 13333
#define WM_LOGINOK 13444
#define WM_LOGINFAILED 13445
#define WM_REFRESHADVIEW 13555
#define WM_OPENACCOUNTPROPS 13600
#define WM_SETFOLDERTEXT 13700
#define WM_SERVEREVENT 13900
#define WM_ADDRSELECT_NOTIFY 14000
#define WM_ADDRESS_SYNC 14111
#define WM_TRAYNOTIFY 30000

// The portal pane loads its page (any value no system message uses).
#define WM_ADVIEWNAVIGATE 13556
// Changes made by other threads reach the main window as posts, so that no
// thread waits for it: the online state (wParam), and a pane text (wParam
// the pane, lParam a char[] made with new[] that the handler deletes).
#define WM_SETONLINESTATE 13801
#define WM_SETPANETEXT 13802
