#pragma once
// The program folder, the window identities of the suite and the walks that find a program's
// windows by them.
#include <windows.h>

#include <string>
#include <vector>

#include "base/shell_layout.h"

namespace lumora::win {

// The full path of the running executable (empty when it cannot be read), however long.
std::wstring ModulePath();
// The folder of the running executable, with its trailing backslash.
std::string ProgramFolder();

// Marks a main window with its identity property (value 1) / removes the mark.
bool SetIdentity(HWND hwnd, const wchar_t* property);
void RemoveIdentity(HWND hwnd, const wchar_t* property);
bool HasIdentity(HWND hwnd, const wchar_t* property);

// The shell window: class "Progman", title "Program Manager".
HWND FindShellWindow();

// The shell's desktop, wherever its view ("SHELLDLL_DefView") is: a child of "Progman" (the
// classic layout, and the layered one of Windows 11 24H2, where the view is a layered child and
// the wallpaper layer a "WorkerW" child of "Progman" below it), or a child of a top-level
// "WorkerW" (Windows 10/11 once the shell has raised it: the wallpaper layer is then the
// top-level "WorkerW" that follows it in the z-order). Null members are missing windows.
struct ShellDesktop {
  HWND shell = nullptr;      // "Progman"
  HWND view = nullptr;       // "SHELLDLL_DefView"
  HWND viewParent = nullptr;
  HWND layer = nullptr;      // the wallpaper layer, a "WorkerW" without the view
  bool viewLayered = false;  // the view carries WS_EX_LAYERED
};
ShellDesktop ReadShellDesktop();
// The layout's marks in what was read.
ShellFacts FactsOf(const ShellDesktop& desktop);

// Where a top-level window goes in the z-order to stay just in front of the shell's desktop window
// (the top-level window that holds the view, else "Progman"), so it shows on the desktop behind
// every program: the window to insert it after; HWND_BOTTOM without a shell. self is skipped.
HWND DesktopInsertAfter(HWND self);

// Every window that carries the property, visible or not, wherever the shell keeps its view: the
// descendants of "Progman", the descendants of every top-level "WorkerW" and the top-level windows,
// in that order, each once. What every program of the suite uses to find the host and the clips.
std::vector<HWND> FindSuiteWindows(const wchar_t* property);
// The desktop host: the first window FindSuiteWindows finds with "lumora.Glowpane".
HWND FindHostWindow();
// Every top-level window with the property, visible or not, in z-order.
std::vector<HWND> FindTopLevel(const wchar_t* property);
// Every visible top-level window with the property, in z-order.
std::vector<HWND> FindVisibleTopLevel(const wchar_t* property);

}  // namespace lumora::win
