#pragma once
// Registers the stand-in browser control under the WebBrowser class for one test (Wine's own
// control renders nothing) and puts the previous registration back afterwards. Also points the
// stand-in's log at a file and clears its refuse / withhold switches.
#include <windows.h>

#include <fstream>
#include <sstream>
#include <string>

#include "base/win/wstr.h"
#include "tests/wine/harness.h"

namespace lumora::test {

class BrowserStandin {
 public:
  explicit BrowserStandin(const std::string& logPath) : log_(logPath) {
    SetEnvironmentVariableW(L"LUMORA_BROWSER_LOG", W(log_).c_str());
    SetEnvironmentVariableW(L"LUMORA_BROWSER_REFUSE", nullptr);
    SetEnvironmentVariableW(L"LUMORA_BROWSER_NODOC", nullptr);
    HKEY key;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &key, nullptr) != 0)
      return;
    savedServer_ = Read(key, nullptr);
    savedModel_ = Read(key, L"ThreadingModel");
    Write(key, nullptr, W(StandinsFolder() + "WebBrowserStandin.dll"));
    Write(key, L"ThreadingModel", L"Apartment");
    RegCloseKey(key);
    registered_ = true;
  }
  ~BrowserStandin() {
    SetEnvironmentVariableW(L"LUMORA_BROWSER_REFUSE", nullptr);
    SetEnvironmentVariableW(L"LUMORA_BROWSER_NODOC", nullptr);
    HKEY key;
    if (registered_ && RegOpenKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, KEY_WRITE, &key) == 0) {
      Write(key, nullptr, savedServer_);
      if (!savedModel_.empty()) Write(key, L"ThreadingModel", savedModel_);
      RegCloseKey(key);
    }
  }
  BrowserStandin(const BrowserStandin&) = delete;
  BrowserStandin& operator=(const BrowserStandin&) = delete;

  bool registered() const { return registered_; }
  std::string Log() const {
    std::ifstream in(log_, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  bool LogHas(const std::string& text) const { return Log().find(text) != std::string::npos; }
  // Position of text in the log (npos when absent), for order checks.
  size_t LogAt(const std::string& text) const { return Log().find(text); }

 private:
  static constexpr wchar_t kKey[] = L"Software\\Classes\\CLSID\\{8856F961-340A-11D0-A96B-00C04FD705A2}\\InprocServer32";
  static std::wstring Read(HKEY key, const wchar_t* name) {
    wchar_t buffer[1024] = {};
    DWORD size = sizeof buffer - sizeof(wchar_t);
    if (RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size) != ERROR_SUCCESS) return {};
    return buffer;
  }
  static void Write(HKEY key, const wchar_t* name, const std::wstring& value) {
    RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  }

  std::string log_;
  std::wstring savedServer_, savedModel_;
  bool registered_ = false;
};

}  // namespace lumora::test
