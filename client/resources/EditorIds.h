// Resource ids of the page editor's text annotation dialog.
#pragma once

#define IDD_WORD_DIALOG 153
#define IDC_WORD_TEXT 1001
#define IDC_WORD_FONT 1014
#define IDC_WORD_DATE 1183
#define IDC_WORD_TIME 1182
#define IDC_WORD_HEADER 1184
