// The text progress bar in a real window: repaints only when something visible changes.
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>

#include "ui/win/text_progress.h"

namespace lumora::test {
namespace {

// Returns as soon as the queue is empty, so it handles only what is already waiting and never
// blocks.
void Pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

TEST(TextProgressCtrl, RepaintsOnlyForANewTextOrANewBarWidth) {
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_PROGRESS_CLASS};
  InitCommonControlsEx(&icc);
  HWND frame = CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 0, 0, 300, 40, nullptr, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
  HWND bar = CreateWindowExW(0, PROGRESS_CLASSW, L"", WS_CHILD | WS_VISIBLE, 0, 0, 200, 20, frame, nullptr,
                             GetModuleHandleW(nullptr), nullptr);
  win::CTextProgressCtrl progress;
  ASSERT_TRUE(progress.Attach(bar));
  UpdateWindow(bar);
  Pump();
  // The baseline is read after the first paint has been flushed, so the checks below don't depend
  // on how many paints creation took.
  int paints = progress.paintCount();

  SetWindowTextW(bar, L"正在下载");
  UpdateWindow(bar);
  Pump();
  EXPECT_EQ(progress.paintCount(), paints + 1);
  SetWindowTextW(bar, L"正在下载");  // the same text again: no repaint
  UpdateWindow(bar);
  Pump();
  EXPECT_EQ(progress.paintCount(), paints + 1);

  // SetPos returns the previous position: 0 now, 37 on the second call. The count must have risen
  // with no UpdateWindow or Pump in between, so the repaint has to happen before SetPos returns.
  EXPECT_EQ(progress.SetPos(37), 0);
  EXPECT_EQ(progress.paintCount(), paints + 2);
  EXPECT_EQ(progress.SetPos(37), 37);  // same width: nothing to repaint
  EXPECT_EQ(progress.paintCount(), paints + 2);
  EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), 37);

  // Detached while the bar still exists, since destroying the frame destroys its child too.
  progress.Detach();
  DestroyWindow(frame);
  win::CTextProgressCtrl unattached;
  EXPECT_EQ(unattached.SetPos(5), -1);
}

}  // namespace
}  // namespace lumora::test
