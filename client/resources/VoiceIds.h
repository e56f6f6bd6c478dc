// Resource ids of the voice prompt dialog.
#pragma once

#define IDD_RECORD_PROMPT 270

#define IDC_REC_RECORD 3
#define IDC_REC_STOP 4
#define IDC_REC_UPLOAD 5
#define IDC_REC_LISTEN 6
#define IDC_REC_LINES 1027
#define IDC_REC_CHOOSE 1218
#define IDC_REC_PATH 1219
#define IDC_REC_PATH_LABEL 1220
#define IDC_REC_HELP 1263
