#pragma once
// Building a generated folder ("Wallpaper" or "Screensaver") from a template, the shared files
// and the user's photos.
#include <functional>
#include <string>
#include <vector>

#include "base/monitors.h"
#include "lumora/photo_list.h"
#include "lumora/templates.h"

namespace lumora {

// What went wrong, so the front end can say so; each names the step that stopped.
enum class GenerateStatus {
  Ok,
  PhotoFolderInTarget,  // the photo folder is the target or lies inside it; nothing was touched
  TemplateCopyFailed,   // the template could not be copied into the target
  ShareCopyFailed,      // the shared files could not be copied into the target
  NoPhotosFound,        // no file of the photo folder is named like a photo
  NoPhotoReadable,      // photos were found but none could be converted
  PageCopyFailed,       // the page for this screen could not be copied
  PhotoWriteFailed,     // a converted photo or "list.xml" could not be written (a full disk)
  SwapFailed,           // the finished folder could not be put in the target's place
};

struct UserMessage {
  const char* text;     // nullptr: nothing to show
  const char* caption;
};
// The message box the front end shows for a result (information icon in every case).
UserMessage MessageFor(GenerateStatus status);

// The success box of the desktop command: its text, with a second line when photos were skipped.
std::string DesktopDoneText(int unreadable);

// The front end's progress bar.
struct GenerateProgress {
  std::function<void(int range)> start;  // range 0..range, step 1, position 0; show the bar
  std::function<void()> step;            // one photo converted
  std::function<void()> finish;          // hide the bar (after success only)
};

// Screens wider than this get the template's second page variant.
inline constexpr int kWideScreenWidth = 1024;

// The folders beside the target: the one being built, and the previous one while it is swapped out.
inline constexpr char kBuildingSuffix[] = ".new";
inline constexpr char kPreviousSuffix[] = ".old";

// Rebuilds targetFolder from scratch: the template, then the shared folder's content over it,
// up to 100 converted photos ("0.jpg" onwards, unreadable ones skipped), "list.xml", and the page
// variant for fullScreenWidth copied to "<tick as %08X>.html", whose full path goes to pagePath.
// The folder is built beside the target and replaces it only when complete: after a failure the
// previous target is as it was. photos, when given, receives the list written to "list.xml";
// unreadable the number of photos left out because they could not be read. workers > 1 converts
// whole photos on that many threads while the calling thread waits and writes them; names,
// skipping and progress steps stay exactly those of one thread (see ConvertPhotos). frameMonitor,
// when given, is the monitor the photo desktop will be shown on: the photos are then written as
// large as its frame comes out there (PhotoSideForMonitor), else at most 600 pixels, and the page
// variant is that of the host's size class there (wider than 1024 logical pixels: the second).
GenerateStatus Generate(const std::string& photoFolder, const std::string& sharedFolder,
                        const std::string& targetFolder, const TemplateInfo& tpl, std::string& pagePath,
                        int fullScreenWidth, const GenerateProgress& progress = {},
                        std::vector<PhotoEntry>* photos = nullptr, unsigned workers = 1, int* unreadable = nullptr,
                        const Monitor* frameMonitor = nullptr);

}  // namespace lumora
