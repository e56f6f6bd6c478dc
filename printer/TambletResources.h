// The printer tool's resources: its dialogs, icon, strings and cursor, with
// their ids.
#pragma once

#define IDD_TAMBLET_ABOUT 100
#define IDD_SAVE_TEMPLATE 101
#define IDD_TAMBLET_CONSOLE 102
#define IDD_PRINTER_PREFERENCES 103
#define IDI_TAMBLET 128
#define IDS_ABOUTBOX 101
#define IDC_TAMBLET_HAND 106
#define IDM_ABOUTBOX 16

// Console controls.
#define IDC_INSTALL_PRINTER 1000
#define IDC_UNINSTALL_PRINTER 1001
#define IDC_TEST_PRINTER 1002
#define IDC_HELP_BUTTON 1003
#define IDC_PRINTER_PROPERTIES 1004
#define IDC_STATUS_TEXT 1006
#define IDC_INSTALL_PROGRESS 1008
#define IDC_WEB_LINK 1010
#define IDC_PRODUCT_TEXT 1012
#define IDC_MAIL_LINK 1014
#define IDC_RIGHTS_TEXT 1015

// Save-dialog template controls.
#define IDC_SAVE_PROPERTIES 1005
#define IDC_SAVE_WEB_LINK 1012
#define IDC_SAVE_MAIL_LINK 1013

// Preferences controls.
#define IDC_PAPER_A4 1101
#define IDC_PAPER_LETTER 1102
#define IDC_PORTRAIT 1103
#define IDC_LANDSCAPE 1104

// About box controls.
#define IDC_ABOUT_TEXT 1020
#define IDC_ABOUT_PRODUCT 1021
#define IDC_ABOUT_RIGHTS 1022
#define IDC_ABOUT_WEB_LINK 1023
#define IDC_ABOUT_MAIL_LINK 1024

// Registers the tool's resources; once per process is enough, again is
// harmless.
void registerTambletResources();
