#pragma once
// The text protocol between the host and its movies: the call requests the host hands to
// CallFunction, and the answer to a request the photo movie raises through FlashCall.
#include <string>

namespace lumora::host {

// The Flash control as the host drives it.
inline constexpr char kFlashClsid[] = "{D27CDB6E-AE6D-11CF-96B8-444553540000}";
inline constexpr char kFlashEventsIid[] = "{D27CDB6D-AE6D-11CF-96B8-444553540000}";
inline constexpr long kDispMovie = 102;
inline constexpr long kDispFlashVars = 170;
inline constexpr long kDispAllowFullScreen = 202;
inline constexpr long kDispCallFunction = 198;
inline constexpr long kDispSetReturnValue = 199;
inline constexpr long kDispFlashCall = 197;  // the event

// The photo movie's settings as the dialog keeps them, set by name before anything else.
struct FlashSetting {
  const char* name;
  const char* value;
};
inline constexpr FlashSetting kPhotoMovieSettings[] = {
    {"WMode", "Transparent"}, {"Play", "-1"},           {"Loop", "-1"},
    {"Quality", "High"},      {"Menu", "0"},            {"AllowScriptAccess", "sameDomain"},
    {"Scale", "ShowAll"},     {"DeviceFont", "0"},      {"EmbedMovie", "0"},
    {"SeamlessTabbing", "-1"}, {"AllowNetworking", "all"}, {"AllowFullScreen", "false"},
};

// A named call without arguments ("run", "pause").
std::string InvokeRequest(const std::string& name);
// "run" after the movie reported full-screen (its own spacing).
std::string InvokeRunAfterFullScreen();
// "openShortcut"/"closeShortcut" with the set number 0 or 1.
std::string InvokeShortcutSet(const std::string& name, int set);
// "excuteMenu2" with the text of a shortcut file (handed as it is).
std::string InvokeShortcutFile(const std::string& text);

// The name of a call request ("run" for InvokeRequest("run")); empty when it has none.
std::string InvokeName(const std::string& request);

inline constexpr char kAnswerYes[] = "<string>1</string>";
inline constexpr char kAnswerNo[] = "<string>0</string>";

// The host's answer to a FlashCall request of the photo movie. Only "onFlashFull" (exact name)
// with an argument element is understood: its text "true" (any case) means full-screen.
struct FlashCallAnswer {
  std::string returnValue;   // for SetReturnValue
  bool understood = false;   // an "onFlashFull" with its argument
  bool fullScreen = false;   // the new full-screen state, when understood
};
FlashCallAnswer AnswerPhotoMovieCall(const std::string& request);

}  // namespace lumora::host
