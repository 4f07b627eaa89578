#pragma once
// The tray icon and its menu: command numbers, the texts the host swaps in, and the balloon.
namespace lumora::host {

inline constexpr unsigned kTrayIconId = 123;
inline constexpr unsigned WM_TRAY_NOTIFY = 0x0400 + 100;  // 1124
inline constexpr char kBalloonTitle[] = "Lumora";
inline constexpr char kBalloonText[] = "桌面已成功启动";
// Said once, at the start that found it: a background the system rotates by itself cannot be set
// back by any program.
inline constexpr char kBalloonTextUnrestorable[] =
    "桌面已成功启动\n您的桌面背景由系统自动轮换，退出后无法自动恢复，请在“个性化”设置中重新选择。";
inline const char* BalloonText(bool backgroundUnrestorable) {
  return backgroundUnrestorable ? kBalloonTextUnrestorable : kBalloonText;
}

inline constexpr int kCmdExit = 32776;
inline constexpr int kCmdStartMain = 32777;
inline constexpr int kCmdPhoto = 32778;
inline constexpr int kCmdHelp = 32779;
inline constexpr int kCmdShortcutBar = 32782;
inline constexpr int kCmdAppBox = 32784;

// The "stop" texts show while a feature is on (the command switches it off), the "start" texts
// while it is off.
inline const char* PhotoCommandText(bool photoOn) { return photoOn ? "停止桌面照片展示" : "启动桌面照片展示"; }
inline const char* ShortcutBarText(bool on) { return on ? "停用快捷小子" : "启用快捷小子"; }
inline const char* AppBoxText(bool on) { return on ? "停用应用盒子" : "启用应用盒子"; }

// The maker's online help page; a setting of the install ("Glowpane.ini", key "HelpUrl") may
// point it elsewhere.
inline constexpr char kHelpUrlKey[] = "HelpUrl";
inline constexpr char kDefaultHelpUrl[] = "https://www.lumora.cn/help/";

}  // namespace lumora::host
