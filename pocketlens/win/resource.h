#pragma once
#include "ui/win/res/widget_frame_ids.h"
#define IDR_MAINFRAME 128
#define IDD_POCKETLENS_DIALOG 102
#define IDR_HTML_LOADING 4
#define IDC_BROWSER 1003
#define IDC_TITLE 1006
#define IDC_LOADING 1007
