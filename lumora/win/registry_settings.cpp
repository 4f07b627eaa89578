#include "registry_settings.h"

#include "base/win/handles.h"
#include "ui/win/resources.h"
#include "base/win/wstr.h"
#include "lumora/messages.h"
#include "resource.h"

namespace lumora::win {

using protocol::kRunKey;
using protocol::kRunValue;
using protocol::kScreensaverValue;
using protocol::kSuiteKey;

static bool SetString(HKEY key, const wchar_t* name, const std::wstring& value) {
  DWORD bytes = static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t));  // with the terminating zero
  return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()), bytes) == ERROR_SUCCESS;
}

static void ShowError(HWND owner, UINT stringId) {
  MessageBoxW(owner, LoadStringResource(stringId).c_str(), W(messages::kCaptionError).c_str(), MB_OK | MB_ICONINFORMATION);
}

bool StoreScreensaverPage(HWND owner, const std::string& pagePath) {
  UniqueKey key;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kSuiteKey, 0, KEY_ALL_ACCESS, key.put()) != ERROR_SUCCESS) {
    UniqueKey created;
    RegCreateKeyExW(HKEY_CURRENT_USER, kSuiteKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                    created.put(), nullptr);
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kSuiteKey, 0, KEY_ALL_ACCESS, key.put()) != ERROR_SUCCESS) {
      ShowError(owner, IDS_REGISTRY_OPEN_FAILED);
      return false;
    }
  }
  if (!SetString(key.get(), kScreensaverValue, W(pagePath))) {
    ShowError(owner, IDS_REGISTRY_SAVE_FAILED);
    return false;
  }
  return true;
}

bool RegisterHostAutostart(const std::string& hostPath) {
  // Machine-wide where this user may write it; otherwise (a standard user, the per-user install)
  // the user's own Run key, which the system reads at the same logon.
  UniqueKey key;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kRunKey, 0, KEY_SET_VALUE, key.put()) != ERROR_SUCCESS &&
      RegCreateKeyExW(HKEY_CURRENT_USER, kRunKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr,
                      key.put(), nullptr) != ERROR_SUCCESS)
    return false;
  // A blank in an unquoted Run path lets the system try "C:\Program.exe" and the like first.
  std::wstring path = W(hostPath);
  if (path.find(L' ') != std::wstring::npos) path = L"\"" + path + L"\"";
  return SetString(key.get(), kRunValue, path);
}

}  // namespace lumora::win
