// String ids of the fax server session, its dispatch, the fetching of faxes
// and the account commands of the main window.
#pragma once

#define IDS_NO_FAXUSER 61456
#define IDS_UPDATE_RUNNING 61457
#define IDS_UPDATE_CHECKING 61458
#define IDS_UPDATE_NOCONNECT 61459
#define IDS_UPDATE_LAST 61470
#define IDS_RECEIVE_FAILED 61471
#define IDS_FAX_ARRIVED 61545
#define IDS_UNKNOWN 61550
#define IDS_UPDATE_FAILED 61551
#define IDS_UPDATE_NONE 61552
#define IDS_DOWNLOADING 61553
#define IDS_NO_ATTACHMENT 61554
#define IDS_CONNECT_TIMEOUT 61556
#define IDS_LOGIN_FAILED 61560
#define IDS_TAKEN_OVER 61561
#define IDS_DOWNLOAD_FAILED 61563
