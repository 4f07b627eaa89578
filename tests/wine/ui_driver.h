#pragma once
// Driving another process's windows from a test: its list view, its message boxes, its buttons.
#include <windows.h>

#include <string>
#include <vector>

namespace lumora::test {

std::string WindowText(HWND hwnd);
// Posts the command a click on the control would send.
void Click(HWND dialog, int id);

// List views of another process (the item structures must live in that process's memory).
int ListCount(HWND list);
std::string ListItemText(HWND list, int item, int subItem);
bool ListSelect(HWND list, int item);

// The text of a tooltip control's tool that is a window (TTF_IDISHWND), read in the owning process.
std::string TooltipText(HWND tooltip, HWND owner, HWND tool);

struct MessageBoxInfo {
  HWND hwnd = nullptr;
  std::string text, caption;
};
// The first message box (dialog class "#32770" with the text control 0xFFFF) owned by the process.
MessageBoxInfo FindMessageBox(DWORD pid);
// Waits for a message box of the process, reads it and answers it with OK.
MessageBoxInfo AnswerMessageBox(DWORD pid, int timeoutMs = 60000);
// Whether a message box shows this system icon (IDI_ERROR, ...) on screen: the pixels of its icon
// control compared with the icon drawn here over the control's own background. The box must not
// be covered; wait for it, since the box paints after it appears.
bool BoxShowsSystemIcon(HWND box, const wchar_t* icon);

}  // namespace lumora::test

namespace lumora::test {
// Saves the whole screen as "<LUMORA_ARTEFACTS>\<name>.bmp" (nothing without that folder), so a
// person can look at what the test saw.
void SaveScreenshot(const std::string& name);
}  // namespace lumora::test
