#pragma once
// The shell's folder browser, wrapped: OK is offered only for an existing file-system item.
#include <windows.h>
#include <shlobj.h>

#include <string>

namespace lumora::win {

class CFolderDialog {
 public:
  CFolderDialog(const wchar_t* title, const wchar_t* initialFolder, HWND owner, UINT flags);
  // IDOK with the chosen path, or IDCANCEL.
  INT_PTR DoModal();
  const std::wstring& GetFolderPath() const { return m_path; }
  const std::wstring& GetDisplayName() const { return m_displayName; }

 private:
  static int CALLBACK BrowseCallback(HWND hwnd, UINT msg, LPARAM lParam, LPARAM data);

  std::wstring m_title, m_initial;
  HWND m_owner;
  UINT m_flags;
  std::wstring m_path, m_displayName;
};

}  // namespace lumora::win
