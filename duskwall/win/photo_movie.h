#pragma once
// What plays the photo desktop in control 1001 of the host's dialog: the Flash control when the
// system has it, else our own photo player. Both are driven the same way, by the same call texts.
#include <windows.h>

#include <functional>
#include <memory>
#include <string>

namespace lumora::host {

class CPhotoMovie {
 public:
  virtual ~CPhotoMovie() = default;
  virtual HWND Window() const = 0;
  // Fills the dialog: (0, 0), width × height.
  virtual void Move(int width, int height) = 0;
  // Plays the template of folder: AllowFullScreen "true", FlashVars "url=" + placementName, Movie
  // = folder\main.swf, in that order.
  virtual void Load(const std::string& folder, const std::string& placementName) = 0;
  // Lets go of the template's files (Movie = the empty movie).
  virtual void Unload(const std::string& emptyMovie) = 0;
  // A call request ("run", "pause", ...); the answer is not needed.
  virtual void Call(const std::string& request) = 0;
  // The player's own version text (the Flash control's "$version"); empty when it has none.
  virtual std::string PlayerVersion() { return std::string(); }
};

// The photo movie's requests to the host; the text returned is handed back as its return value.
using FlashCallHandler = std::function<std::string(const std::string& request)>;

// The Flash control as control 1001 of dialog at rect (dialog client coordinates); null when the
// class is not registered or the control cannot be created and activated.
std::unique_ptr<CPhotoMovie> CreateFlashMovie(HWND dialog, int id, const RECT& rect, FlashCallHandler onCall);
// Our photo player as control 1001: "list.xml" one photo after another over "bg_swf.jpg".
std::unique_ptr<CPhotoMovie> CreatePhotoPlayer(HWND dialog, int id, const RECT& rect);

// The player "Glowpane.ini" asks for (key "Player": auto, flash or native): the Flash control when
// it is forced, or in auto when it is there and its version still plays; our photo player in every
// other case, so the photo desktop never stays blank.
std::unique_ptr<CPhotoMovie> CreateChosenPlayer(const std::string& settingsFile, HWND dialog, int id, const RECT& rect,
                                                FlashCallHandler onCall);

}  // namespace lumora::host
