#pragma once
// The decisions of the web clip widget: what happens to a navigation or a new window, whether the
// overlay is started or cancelled in a page, what a ClipApply call from a page stores, what is
// kept at close, and the script texts the widget runs in its page.
#include <string>
#include <vector>

#include "tessel/clip_record.h"
#include "ui/browser_policy.h"

namespace lumora::tessel {

bool IsHttpAddress(const std::string& address);   // http:// or https://, any case
bool IsPlainHttp(const std::string& address);     // http:// only, any case

// A navigation in the widget: before the first document completed everything loads here;
// afterwards http(s) addresses go to the user's browser and are cancelled here, others (about:,
// javascript:) load here.
enum class LinkAction { Allow, OpenOutside };
LinkAction DecideNavigation(bool documentLoaded, const std::string& address);

// A page asking for a new window (a link with a target, window.open): never opened here. After the
// first document, an http(s) address goes to the user's browser; anything else is dropped.
enum class NewWindowAction { Drop, OpenOutside };
NewWindowAction DecideNewWindow(bool documentLoaded, const std::string& address);

// readyState 4 (complete) and an http(s) page: the overlay can be started.
bool ShouldStartSnap(long readyState, const std::string& address);
// The program's own cancel reaches the overlay on a complete http(s) page that has it.
bool ShouldCancelSnap(long readyState, const std::string& address, bool injected);

// A call from the page to ClipApply: counted only while the widget asked for a selection; then
// exactly ten arguments that convert to 32-bit numbers and describe a clip apply it, anything
// else cancels.
enum class ClipCallAction { Ignore, Cancel, Apply };
struct ClipCall {
  ClipCallAction action = ClipCallAction::Ignore;
  ClipRecord record;  // Apply: the ten values stored over the old record, clip present
};
ClipCall DecideClipApply(bool snapMode, const std::vector<browser::ScriptArg>& args, const ClipRecord& old);

// At close: a clip on show, or a clip restored from the file that the user has not dropped, is
// saved with the window's position; otherwise the file is deleted.
enum class CloseAction { Save, Delete };
CloseAction DecideClose(bool hasClip, bool restored);

// The overlay resource with the program's path put in: every "{AppPathDoubleSlashed}" and
// "{AppPath}" becomes the path with each backslash doubled and each quote escaped, so that it
// stands in a script string literal of either quote as the path itself. Both names are found in
// one pass, so that a path that contains one of them is not read again.
std::string SubstituteOverlay(const std::string& resource, const std::string& programPath);

// The overlay split into the markup inserted at the end of the body (without its script element)
// and the text of its script, run once per document in the page's window.
struct OverlayParts {
  std::string markup;
  std::string script;
};
OverlayParts SplitOverlay(const std::string& overlay);

inline constexpr char kStartSnapCall[] = "LumoraStartTesselSnap()";
inline constexpr char kCancelSnapCall[] = "LumoraCancelTessel()";

// The script that scrolls the page to (left, top): window.scrollTo where the page has it, else the
// scroll offsets of the document element (standards mode) or of the body.
std::string PageScrollScript(int left, int top);

}  // namespace lumora::tessel
