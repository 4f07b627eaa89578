#include "tessel/clip_flow.h"

#include "base/text.h"

namespace lumora::tessel {

bool IsHttpAddress(const std::string& address) {
  std::string lower = AsciiLower(address.substr(0, 8));
  return lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0;
}

bool IsPlainHttp(const std::string& address) { return AsciiLower(address.substr(0, 7)) == "http://"; }

LinkAction DecideNavigation(bool documentLoaded, const std::string& address) {
  return documentLoaded && IsHttpAddress(address) ? LinkAction::OpenOutside : LinkAction::Allow;
}

NewWindowAction DecideNewWindow(bool documentLoaded, const std::string& address) {
  return documentLoaded && IsHttpAddress(address) ? NewWindowAction::OpenOutside : NewWindowAction::Drop;
}

bool ShouldStartSnap(long readyState, const std::string& address) {
  return readyState == 4 && IsHttpAddress(address);
}

bool ShouldCancelSnap(long readyState, const std::string& address, bool injected) {
  // https pages get the cancel too: otherwise their overlay would stay live while the widget
  // believes the selection is over.
  return readyState == 4 && IsHttpAddress(address) && injected;
}

ClipCall DecideClipApply(bool snapMode, const std::vector<browser::ScriptArg>& args, const ClipRecord& old) {
  ClipCall call;
  if (!snapMode) return call;
  call.action = ClipCallAction::Cancel;
  if (args.size() != 10) return call;
  for (const browser::ScriptArg& a : args)
    if (!a.number) return call;
  ClipRecord r = old;
  int32_t* fields[] = {&r.scrollX, &r.scrollY, &r.docWidth, &r.docHeight, &r.viewWidth,
                       &r.viewHeight, &r.clipX, &r.clipY, &r.clipWidth, &r.clipHeight};
  for (size_t i = 0; i < 10; ++i) *fields[i] = *args[i].number;
  if (!DescribesClip(r)) return call;
  r.present = true;
  call.action = ClipCallAction::Apply;
  call.record = r;
  return call;
}

CloseAction DecideClose(bool hasClip, bool restored) {
  return hasClip || restored ? CloseAction::Save : CloseAction::Delete;
}

std::string SubstituteOverlay(const std::string& resource, const std::string& programPath) {
  std::string path;
  for (char c : programPath) {
    if (c == '\\' || c == '\'' || c == '"') path += '\\';
    path += c;
  }
  static const std::string kLong = "{AppPathDoubleSlashed}", kShort = "{AppPath}";
  std::string out;
  out.reserve(resource.size() + path.size() * 4);
  for (size_t i = 0; i < resource.size();) {
    if (resource.compare(i, kLong.size(), kLong) == 0) {
      out += path;
      i += kLong.size();
    } else if (resource.compare(i, kShort.size(), kShort) == 0) {
      out += path;
      i += kShort.size();
    } else {
      out += resource[i++];
    }
  }
  return out;
}

OverlayParts SplitOverlay(const std::string& overlay) {
  OverlayParts parts;
  std::string lower = AsciiLower(overlay);
  size_t open = lower.find("<script");
  size_t body = open == std::string::npos ? std::string::npos : lower.find('>', open);
  size_t close = body == std::string::npos ? std::string::npos : lower.find("</script", body);
  if (close == std::string::npos) {
    parts.markup = overlay;
    return parts;
  }
  size_t after = lower.find('>', close);
  after = after == std::string::npos ? overlay.size() : after + 1;
  parts.script = overlay.substr(body + 1, close - body - 1);
  parts.markup = overlay.substr(0, open) + overlay.substr(after);
  return parts;
}

std::string PageScrollScript(int left, int top) {
  return Format(
      "if (typeof window.scrollTo != 'undefined') {\n"
      "\twindow.scrollTo(%d, %d);\n"
      "} else if (typeof document.compatMode != 'undefined' && document.compatMode != 'BackCompat') {\n"
      "\tdocument.documentElement.scrollLeft = %d;\n"
      "\tdocument.documentElement.scrollTop = %d;\n"
      "} else if (typeof document.body != 'undefined') {\n"
      "\tdocument.body.scrollLeft = %d;\n"
      "\tdocument.body.scrollTop = %d;\n"
      "}\n",
      left, top, left, top, left, top);
}

}  // namespace lumora::tessel
