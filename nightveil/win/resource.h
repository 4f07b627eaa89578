#pragma once
// Resource ids of the screensaver.
#define IDS_SAVER_NAME 1          // the name the system's screensaver list shows
#define IDS_CONFIGURE_TEXT 102    // no settings, and the maker's address
#define IDS_CAPTION_HINT 103      // "提示"
#define IDS_PAGE_MISSING 104      // "配置错误，请重新配置。"
#define IDI_SAVER 128
#define IDB_PREVIEW 129           // 155 x 112, 24 bits
