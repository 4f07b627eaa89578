#pragma once
// The widgets' frame bitmaps (24-bit): close button pictures and the border, corner and title
// bar pieces, shared by the mini browser and the web clip widget.
#define IDB_CLOSE_NORMAL 130
#define IDB_CLOSE_HOVER 131
#define IDB_FRAME_TOP 139
#define IDB_FRAME_BOTTOM 140
#define IDB_FRAME_BOTTOM_LEFT 141
#define IDB_FRAME_LEFT 142
#define IDB_FRAME_TOP_LEFT 143
#define IDB_FRAME_BOTTOM_RIGHT 144
#define IDB_FRAME_RIGHT 145
#define IDB_FRAME_TOP_RIGHT 146
#define IDB_FRAME_LOGO 147
#define IDB_FRAME_TITLE_FILL 148
// The same pictures drawn at 150 % and 200 %, as files (BIN) at these offsets from their ids.
#define IDR_WIDGET_ART_150 1000
#define IDR_WIDGET_ART_200 2000
