// Resource and command ids of the SMS window. The frame itself loads the
// address book window's resource (175) for its icon, and the customise
// sheet takes its categories from menu 175.
#pragma once

// Menu, tool bar and tool bar bitmap of the SMS window.
#define IDR_SMSFRM 232

// Commands of menu and tool bar 232; none has a handler.
#define ID_SMS_SEND 32886
#define ID_SMS_ADD_TEMPLATE 32887
#define ID_SMS_EDIT_TEMPLATE 32888
#define ID_SMS_DELETE_TEMPLATE 32889
#define ID_SMS_CLOSE 32890

// Strings.
#define IDS_SMS_TITLE 61538
#define IDS_SMS_RECIPIENT 61539
#define IDS_SMS_NOTE 61540
#define IDS_SMS_TREE_CAPTION 61541

// The recipient bar: the compose header bar's empty template, its bar id
// and its controls.
#define IDD_SMS_BAR 164
#define IDC_SMS_BAR 106
#define IDC_SMS_RECIPIENT_LABEL 107
#define IDC_SMS_NOTE 108
#define IDC_SMS_RECIPIENT 111
#define IDC_SMS_RECIPIENT_BUTTON 125

// The template tree pane's children.
#define IDC_SMS_CAPTION 104
#define IDC_SMS_TREE 105
