#pragma once
// The framed widgets' chrome, shared by the mini browser and the web clip widget: the frame
// composed from the bitmap resources for a window size, the close button and the title label
// set up and placed on it, the rounded corners; all at the DPI of the monitor the window is on
// (the widgets are per-monitor aware), from the artwork drawn nearest at or above its scale.
#include <windows.h>

#include "imaging/image.h"
#include "ui/win/button_st.h"
#include "ui/win/label.h"
#include "ui/win/window_dpi.h"

namespace lumora::win {

// A bitmap resource (RT_BITMAP) of the program as a picture; empty when missing.
Image LoadBitmapResource(UINT id);

// The dialog manager leaves the dialog and its controls alone when the DPI changes: the widget
// lays itself out again (Windows 10 1703 and later; nothing to do before).
void KeepOwnLayoutOnDpiChange(HWND dialog);

// The picture of bitmap resource id for a window at dpi: the resource itself at 96, else the
// artwork of the nearest scale at or above dpi resampled to the 100 % size scaled; a keyed one
// keeps its key without a fringe. Empty when missing.
Image SkinPicture(UINT id, int dpi, const Rgb* key = nullptr);
// The same as a bitmap (the caller owns it); at 96 the resource loaded as it is.
HBITMAP SkinBitmap(UINT id, int dpi, COLORREF key);

// The frame of a width × height window at dpi as a bitmap (the caller owns it).
HBITMAP FramedBackground(int width, int height, int dpi = 96);

// Attaches the close button (control 2, its pictures 130/131) and the title label (control 1006)
// once, with the frame's look at dpi.
void SetUpFrameControls(HWND dialog, CButtonST& close, CLabel& title, int dpi = 96);
// Their pictures and font for a window that moved to a monitor of another dpi.
void ScaleFrameControls(CButtonST& close, CLabel& title, int dpi);
// Moves them to their places on a width-wide frame.
void PlaceFrameControls(HWND dialog, int width, int dpi = 96);
// The frame's rounded corners.
void RoundWidgetCorners(HWND hwnd, int width, int height, bool redraw, int dpi = 96);

}  // namespace lumora::win
