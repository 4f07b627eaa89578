#pragma once
// The program folder, the window identities of the suite and the walks that find a program's
// windows by them.
#include <windows.h>

#include <string>
#include <vector>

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
// Every descendant of the shell window that carries the property (visible or not).
std::vector<HWND> FindShellDescendants(const wchar_t* property);
// The desktop host: the first descendant of the shell window with "lumora.Glowpane".
HWND FindHostWindow();
// Every top-level window with the property, visible or not, in z-order.
std::vector<HWND> FindTopLevel(const wchar_t* property);
// Every visible top-level window with the property, in z-order.
std::vector<HWND> FindVisibleTopLevel(const wchar_t* property);

}  // namespace lumora::win
