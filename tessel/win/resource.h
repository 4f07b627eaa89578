#pragma once
#include "ui/win/res/widget_frame_ids.h"
#define IDR_MAINFRAME 128
#define IDD_TESSEL_DIALOG 102
#define IDR_HTML_OVERLAY 130
#define IDB_CLIP_SNAP 153
#define IDB_CLIP_NORMAL 154
#define IDB_CLIP_HOVER 156
#define IDR_HTML_LOADING 157
#define IDC_CLIP 1002
#define IDC_BROWSER 1003
#define IDC_LOADING 1004
#define IDC_TITLE 1006
