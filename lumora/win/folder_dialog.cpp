#include "folder_dialog.h"

namespace lumora::win {

CFolderDialog::CFolderDialog(const wchar_t* title, const wchar_t* initialFolder, HWND owner, UINT flags)
    : m_title(title ? title : L""), m_initial(initialFolder ? initialFolder : L""), m_owner(owner), m_flags(flags) {}

int CALLBACK CFolderDialog::BrowseCallback(HWND hwnd, UINT msg, LPARAM lParam, LPARAM data) {
  auto* self = reinterpret_cast<CFolderDialog*>(data);
  if (msg == BFFM_INITIALIZED && !self->m_initial.empty()) {
    SendMessageW(hwnd, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(self->m_initial.c_str()));
  } else if (msg == BFFM_SELCHANGED) {
    wchar_t path[MAX_PATH] = L"";
    bool ok = SHGetPathFromIDListW(reinterpret_cast<PCIDLIST_ABSOLUTE>(lParam), path) &&
              GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES;
    SendMessageW(hwnd, BFFM_ENABLEOK, 0, ok ? 1 : 0);
  }
  return 0;
}

INT_PTR CFolderDialog::DoModal() {
  HRESULT init = CoInitialize(nullptr);
  wchar_t display[MAX_PATH] = L"";
  BROWSEINFOW bi{};
  bi.hwndOwner = m_owner;
  bi.pszDisplayName = display;
  bi.lpszTitle = m_title.empty() ? nullptr : m_title.c_str();
  bi.ulFlags = m_flags;
  bi.lpfn = BrowseCallback;
  bi.lParam = reinterpret_cast<LPARAM>(this);
  INT_PTR result = IDCANCEL;
  if (PIDLIST_ABSOLUTE item = SHBrowseForFolderW(&bi)) {
    wchar_t path[MAX_PATH] = L"";
    if (SHGetPathFromIDListW(item, path)) {
      m_path = path;
      m_displayName = display;
      result = IDOK;
    }
    CoTaskMemFree(item);
  }
  if (SUCCEEDED(init)) CoUninitialize();
  return result;
}

}  // namespace lumora::win
