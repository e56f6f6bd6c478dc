// Messages the session half posts to its own window and handles in its
// window procedure. Both carry data made by the poster; the handler frees it,
// and a poster whose post fails frees it itself. Only posts made inside this
// process are taken: the window layer carries no private message between
// processes.
#pragma once

// A notice: wParam a char[] made with new[], lParam the pop-up's height.
#define WM_SESSIONNOTICE 13810
// The window's part of a lost link (panes and online state); no data.
#define WM_SESSIONLOST 13811
// The session thread dropped a fax the server will not hear about: wParam a
// char[] made with new[] holding its faxid.
#define WM_SESSIONDROPPED 13812
