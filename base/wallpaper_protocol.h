#pragma once
// The user's desktop background while the photo desktop shows its own, as one set of decisions:
// what the host keeps at its start, what it sets for the template, what it puts back at its exit,
// at the end of the session, after a crash, and what the uninstall still puts back. The host and
// the suite closer carry these plans out on the system (base/win/desktop_background.h); nothing
// here calls the system, so whole sequences are tested natively.
//
// The record kept while a host holds the user's background is in two parts: the "Wallpaper" key
// of "Glowpane.ini" (the mark: "null" when nothing is held, else the primary monitor's picture),
// and a file of its own beside it with the rest (per-monitor pictures, position, colour,
// slideshow, profile style), written whole by a replacing move.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lumora::wallpaper {

inline constexpr char kRecordFile[] = "UserBackground.ini";
inline constexpr char kNoMark[] = "null";

// As the desktop wallpaper interface numbers them.
enum class Position : int { Unknown = -1, Center = 0, Tile = 1, Stretch = 2, Fit = 3, Fill = 4, Span = 5 };

struct MonitorPicture {
  std::string monitor;  // the interface's monitor id; empty without the interface (every monitor)
  std::string picture;  // empty: no picture (the background colour)
  bool primary = false;
  friend bool operator==(const MonitorPicture& a, const MonitorPicture& b);
};

struct Slideshow {
  bool running = false;
  std::vector<std::string> items;  // the folder or the pictures, as paths
  uint32_t options = 0;            // 1: shuffled
  uint32_t tickMs = 0;             // time per picture
  friend bool operator==(const Slideshow& a, const Slideshow& b);
};

// A desktop background: the user's as kept, or what the desktop shows now.
struct Background {
  bool perMonitor = false;  // read through the interface
  std::vector<MonitorPicture> pictures;
  Position position = Position::Unknown;
  std::optional<uint32_t> colour;  // 0x00BBGGRR
  Slideshow slideshow;
  // The profile's "WallpaperStyle" and "TileWallpaper" (empty: not known).
  std::string style, tile;
  // Part of it is something no interface sets back (a background the system itself rotates).
  bool unrestorable = false;
  friend bool operator==(const Background& a, const Background& b);

  // The primary monitor's picture (the first one when none is marked primary); empty when none.
  std::string PrimaryPicture() const;
};

// One thing to do to the desktop, in the order given.
struct Step {
  enum class Kind { SetPicture, SetPosition, SetColour, SetStyle, StartSlideshow };
  Kind kind = Kind::SetPicture;
  std::string monitor;  // SetPicture: empty = every monitor
  std::string picture;  // SetPicture
  Position position = Position::Unknown;
  uint32_t colour = 0;
  std::string style, tile;  // SetStyle
  Slideshow slideshow;      // StartSlideshow
  friend bool operator==(const Step& a, const Step& b);
};

// The copy of a picture that must outlive what the shell or the uninstall does to the original.
struct Copy {
  std::string from, to;
};

// The background file's text, and back. A text that is not one gives nothing.
std::string BackgroundText(const Background& background);
std::optional<Background> ParseBackground(const std::string& text);

// True for a file the shell writes itself and will overwrite once another background is set: its
// transcoded wallpaper cache or anything else in its "Themes" folder.
bool ShellMayRewrite(const std::string& path);
// The extension for a picture with these first bytes ("jpg", "bmp", "png", "gif"); fallback when
// the content is none of them.
std::string PictureExtension(const std::string& head, const std::string& fallback);
// A path the system may be given as a wallpaper: at most 259 UTF-16 units (MAX_PATH less its
// terminating zero, counted as the system counts), no control or wildcard characters. Empty (no
// picture) is one.
bool PlausiblePicture(const std::string& path);

// What the folders are: the program folder, the folder the user's pictures are copied into
// (under the local application data; empty when there is none) and the template's composed
// background (inside the program folder).
struct Places {
  std::string programFolder, keepFolder, composed;
};

// The start of a host. mark is the key as read, saved the background file as read (if any),
// current the desktop now.
struct StartPlan {
  Background keep;            // what the exit puts back
  std::string mark;           // the key's value from now on
  bool writeRecord = false;   // mark and file are written (the first start after an orderly end)
  std::vector<Copy> copies;   // made before the record is written (see TakeCopies)
  bool tellUnrestorable = false;  // said once (in the tray balloon): part of it cannot be put back
};
StartPlan PlanStart(const std::string& mark, const std::optional<Background>& saved, const Background& current,
                    const Places& places);
// Makes the plan's copies through the file seam; a copy that fails keeps the original path in
// plan.keep (the best there is) and the mark follows.
void TakeCopies(StartPlan& plan);

// What shows the composed background: only on the photo desktop's monitor, at its own size, so the
// frame meets its drawn place. photoMonitor is that monitor's id (empty without the interface, or
// when it is not known: then every monitor). user is the kept background: its position (or,
// without the interface, its profile style) stays when it shows the picture pixel for pixel
// (anything but span), else the desktop is set to centred, which the exit sets back.
std::vector<Step> PlanComposed(const std::string& composed, const std::string& photoMonitor, bool perMonitor,
                               const Background& user);

// The exit (or the end of the session): the kept background is put back, pictures first and a
// slideshow started last (setting a picture ends one). current is the desktop now (its monitors;
// a monitor added meanwhile that shows the composed picture gets the primary one's; the position
// or the profile style is set only where it differs from the kept one). Pictures
// inside the program folder (a copy an older host made there) are copied out first (copies).
struct RestorePlan {
  std::vector<Copy> copies;
  std::vector<Step> steps;
  // The mark is cleared when every SetPicture step succeeded, or when there was nothing of the
  // user's to put back (the mark was the template's own background or "null").
  bool clearWhenPicturesSet = true;
};
RestorePlan PlanRestore(const Background& keep, const Background& current, const Places& places);
// Whether the record may be cleared after the plan ran: never at the end of the session (the next
// start restores it, should this one be cut short), else only when the pictures were set.
// pictureResults: the result of each SetPicture step, in order.
bool ClearRecordAfter(const RestorePlan& plan, const std::vector<bool>& pictureResults, bool sessionEnding);

// The uninstall, after every program of the suite has ended: a host that crashed (the mark is
// not "null") or that was never started at this logon may have left the composed background, or
// another picture from the program folder, on some monitor. Puts back what the record keeps, and
// clears what it cannot (the desktop must never name a removed file). Empty when the desktop shows
// nothing from the program folder.
RestorePlan PlanUninstall(const std::string& mark, const std::optional<Background>& saved, const Background& current,
                          const Places& places);

}  // namespace lumora::wallpaper
