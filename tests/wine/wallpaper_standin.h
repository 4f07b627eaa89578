#pragma once
// Registers the stand-in desktop wallpaper object for one test (Wine has none, so without it the
// programs take the profile's way) and removes it afterwards. The desktop it shows is a state
// file the test lays out and reads back; every call the programs make is in its log.
#include <windows.h>

#include <string>
#include <vector>

#include "base/files.h"
#include "base/win/wstr.h"
#include "tests/wine/harness.h"

namespace lumora::test {

class WallpaperStandin {
 public:
  struct Monitor {
    std::string id;
    RECT rect;
    std::string picture;
  };
  struct Desktop {
    std::vector<Monitor> monitors;
    int position = 4;
    unsigned colour = 0;
    bool slideshow = false;
    unsigned options = 0, tick = 0;
    std::vector<std::string> items;
  };

  WallpaperStandin(const std::string& statePath, const std::string& logPath) : state_(statePath), log_(logPath) {
    SetEnvironmentVariableW(L"LUMORA_WALLPAPER_STATE", W(state_).c_str());
    SetEnvironmentVariableW(L"LUMORA_WALLPAPER_LOG", W(log_).c_str());
    HKEY key;
    const std::wstring sub = std::wstring(kKey) + L"\\InprocServer32";
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, sub.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) != 0) return;
    const std::wstring dll = W(StandinsFolder() + "DesktopWallpaperStandin.dll");
    RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(dll.c_str()),
                   static_cast<DWORD>((dll.size() + 1) * sizeof(wchar_t)));
    const wchar_t model[] = L"Both";
    RegSetValueExW(key, L"ThreadingModel", 0, REG_SZ, reinterpret_cast<const BYTE*>(model), sizeof model);
    RegCloseKey(key);
    registered_ = true;
  }
  ~WallpaperStandin() {
    if (registered_) RegDeleteTreeW(HKEY_LOCAL_MACHINE, kKey);
    SetEnvironmentVariableW(L"LUMORA_WALLPAPER_STATE", nullptr);
    SetEnvironmentVariableW(L"LUMORA_WALLPAPER_LOG", nullptr);
  }
  WallpaperStandin(const WallpaperStandin&) = delete;
  WallpaperStandin& operator=(const WallpaperStandin&) = delete;

  bool registered() const { return registered_; }

  // Shows d on the stand-in's desktop.
  void Show(const Desktop& d) const { files::WriteAll(state_, Text(d)); }
  // d as the stand-in writes its state.
  static std::string Text(const Desktop& d) {
    std::string text;
    for (const Monitor& m : d.monitors)
      text += "monitor\t" + m.id + "\t" + std::to_string(m.rect.left) + "\t" + std::to_string(m.rect.top) + "\t" +
              std::to_string(m.rect.right) + "\t" + std::to_string(m.rect.bottom) + "\t" + m.picture + "\r\n";
    text += "position\t" + std::to_string(d.position) + "\r\n";
    text += "colour\t" + std::to_string(d.colour) + "\r\n";
    text += "slideshow\t" + std::string(d.slideshow ? "1" : "0") + "\t" + std::to_string(d.options) + "\t" +
            std::to_string(d.tick) + "\r\n";
    for (const std::string& item : d.items) text += "item\t" + item + "\r\n";
    return text;
  }
  // The state as the stand-in last wrote it.
  std::string State() const { return Read(state_); }
  std::vector<std::string> LogLines() const {
    std::vector<std::string> lines;
    std::string line;
    for (char c : Read(log_)) {
      if (c == '\n') lines.push_back(std::exchange(line, std::string()));
      else line += c;
    }
    return lines;
  }
  // The index of the first log line that starts with text; -1 when none.
  int LogAt(const std::string& text) const {
    auto lines = LogLines();
    for (size_t i = 0; i < lines.size(); ++i)
      if (lines[i].rfind(text, 0) == 0) return static_cast<int>(i);
    return -1;
  }
  // The index of the last such line.
  int LastLogAt(const std::string& text) const {
    auto lines = LogLines();
    for (size_t i = lines.size(); i-- > 0;)
      if (lines[i].rfind(text, 0) == 0) return static_cast<int>(i);
    return -1;
  }

 private:
  static constexpr wchar_t kKey[] = L"Software\\Classes\\CLSID\\{C2CF3110-460E-4FC1-B9D0-8A1C0C9CC4BD}";
  static std::string Read(const std::string& path) {
    std::string data;
    files::ReadAll(path, data);
    return data;
  }
  std::string state_, log_;
  bool registered_ = false;
};

}  // namespace lumora::test
