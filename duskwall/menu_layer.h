#pragma once
// The menu layer's portable half: the texts it hands to the menu movie (shortcut files and the
// menu library's notifications), the drop rectangle, the messages that switch and open shortcuts,
// and the alpha pass of a player that cannot write alpha itself.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace lumora::host {

// Window class and title of the layer; other programs and tests find it by them.
inline constexpr char kLayerClass[] = "lumoraFlash";
inline constexpr char kLayerTitle[] = "lumoraFlashWindow";
inline constexpr char kMenuMovie[] = "Menu\\main.swf";
inline constexpr char kMenuLibrary[] = "Menu\\Emberlink.dll";

// The layer covers (0, 0) – (cx, cy − 1): the screen less its bottom row, so a taskbar that
// hides itself still sees the mouse there.
struct LayerRect {
  int left, top, right, bottom;
};
inline LayerRect MenuLayerRect(int cx, int cy) { return {0, 0, cx, cy - 1}; }

// Entity encoding of text handed to the movie: & < > " ' and every byte below 32 become
// references ("&#x%02X;"); a character reference "&#x" + 1 to 6 hex digits + ";" passes
// unchanged, any other "&#x" is escaped as text. Bytes from 128 on pass unchanged.
std::string EncodeXmlText(const std::string& text);

// A shortcut file read line by line and joined: every LF and CR LF is dropped (a lone CR stays).
std::string JoinShortcutLines(const std::string& fileText);

// The "excuteMenu2" request for a shortcut file's text (UTF-8); empty when the joined text is
// empty, so nothing is sent.
std::string ShortcutFileRequest(const std::string& fileText);

// The path of shortcut id's file: "<folder>\Shortcut\<id>.conf".
std::string ShortcutFilePath(const std::string& programFolder, const std::string& id);

// The host's own shortcut identifier: the command line's argument, used only when it is a 32-bit
// decimal integer (it becomes part of a path). Empty otherwise.
std::string HostShortcutIdentifier(const std::string& argument);

// WM_SHORTCUT_OPEN: the identifier is the low 32 bits of lParam, signed.
inline int32_t ShortcutOpenId(long long lParam) { return static_cast<int32_t>(static_cast<uint32_t>(lParam)); }
// WM_SHORTCUT_STATE: set (bits 8 and up) 0 or 1, on = low byte non-zero; other sets are ignored.
struct ShortcutSwitch {
  int set;
  bool on;
};
std::optional<ShortcutSwitch> ShortcutStateChange(long long lParam);

// The menu library's notifications as calls into the movie. Only the onDragIcon2 text is
// escaped; the others go in as they come (the library writes them for the movie).
std::string InvokeWriteServerFileEnd(const std::string& a, const std::string& b);
std::string InvokeSelectedFile(const std::string& a, const std::string& b);
std::string InvokeDragIcon(const std::string& a, const std::string& b, int c, int d, int e);
std::string InvokeDragIcon2(const std::string& s, int a, int b, int c);

// Where the library takes dropped files: nothing until it has reported a rectangle; then
// left ≤ x ≤ left + width and top ≤ y ≤ top + height, edges included.
class DropRect {
 public:
  void Set(int x, int y, int width, int height) {
    m_left = x;
    m_top = y;
    m_right = static_cast<long long>(x) + width;
    m_bottom = static_cast<long long>(y) + height;
    m_set = true;
  }
  bool Contains(int x, int y) const {
    return m_set && m_left <= x && x <= m_right && m_top <= y && y <= m_bottom;
  }

 private:
  bool m_set = false;
  long long m_left = 0, m_top = 0, m_right = 0, m_bottom = 0;
};

// A dropped path is handed to the library only when it fits its 260-character buffer (at most
// 259 characters) and survives the ANSI code page unchanged; it is never cut or mangled.
inline constexpr size_t kMaxDropPathChars = 259;

// The alpha pass for a player that draws without alpha (version 8): the frame is drawn once over
// black and once over white (32-bit BGRA pixels). For each pixel the black frame's alpha becomes
// 255 − (Δb + Δg + Δr) / 3, each Δ = white − black modulo 256. The black frame's colours are then
// the premultiplied colours the layered window needs.
void AlphaFromTwoBuffers(uint32_t* overBlack, const uint32_t* overWhite, size_t pixels);

}  // namespace lumora::host
