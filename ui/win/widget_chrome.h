#pragma once
// The framed widgets' chrome, shared by the mini browser and the web clip widget: the frame
// composed from the bitmap resources for a window size, the close button and the title label
// set up and placed on it, the rounded corners.
#include <windows.h>

#include "imaging/image.h"
#include "ui/win/button_st.h"
#include "ui/win/label.h"

namespace lumora::win {

// A bitmap resource (RT_BITMAP) of the program as a picture; empty when missing.
Image LoadBitmapResource(UINT id);

// The frame of a width × height window as a bitmap (the caller owns it).
HBITMAP FramedBackground(int width, int height);

// Attaches the close button (control 2, its pictures 130/131) and the title label (control 1006)
// once, with the frame's look.
void SetUpFrameControls(HWND dialog, CButtonST& close, CLabel& title);
// Moves them to their places on a width-wide frame.
void PlaceFrameControls(HWND dialog, int width);
// The frame's rounded corners.
void RoundWidgetCorners(HWND hwnd, int width, int height, bool redraw);

}  // namespace lumora::win
