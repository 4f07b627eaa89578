#include "base/wallpaper_protocol.h"

#include <algorithm>
#include <cstdlib>

#include "base/files.h"
#include "base/paths.h"
#include "base/text.h"

namespace lumora::wallpaper {

bool operator==(const MonitorPicture& a, const MonitorPicture& b) {
  return a.monitor == b.monitor && a.picture == b.picture && a.primary == b.primary;
}
bool operator==(const Slideshow& a, const Slideshow& b) {
  return a.running == b.running && a.items == b.items && a.options == b.options && a.tickMs == b.tickMs;
}
bool operator==(const Background& a, const Background& b) {
  return a.perMonitor == b.perMonitor && a.pictures == b.pictures && a.position == b.position &&
         a.colour == b.colour && a.slideshow == b.slideshow && a.style == b.style && a.tile == b.tile &&
         a.unrestorable == b.unrestorable;
}
bool operator==(const Step& a, const Step& b) {
  return a.kind == b.kind && a.monitor == b.monitor && a.picture == b.picture && a.position == b.position &&
         a.colour == b.colour && a.style == b.style && a.tile == b.tile && a.slideshow == b.slideshow;
}

std::string Background::PrimaryPicture() const {
  for (const MonitorPicture& m : pictures)
    if (m.primary) return m.picture;
  return pictures.empty() ? std::string() : pictures.front().picture;
}

namespace {

constexpr char kHeader[] = "[Background]";
constexpr char kCopyStem[] = "UserWallpaper";

bool OneLine(const std::string& s) { return s.find_first_of("\r\n") == std::string::npos; }

bool SamePath(const std::string& a, const std::string& b) {
  return !a.empty() && !b.empty() && NormalisedForCompare(a) == NormalisedForCompare(b);
}

std::optional<long long> Number(const std::string& s) {
  if (s.empty()) return std::nullopt;
  char* end = nullptr;
  long long v = std::strtoll(s.c_str(), &end, 10);
  if (*end != '\0') return std::nullopt;
  return v;
}

// The background a mark alone tells of: one picture on every monitor, nothing else known.
Background FromMark(const std::string& mark) {
  Background b;
  b.pictures.push_back({"", mark, true});
  return b;
}

// What a host that did not end in order left: the file when it belongs to the mark, else the mark.
Background LeftBehind(const std::string& mark, const std::optional<Background>& saved) {
  if (saved && (saved->PrimaryPicture() == mark || SamePath(saved->PrimaryPicture(), mark))) return *saved;
  return FromMark(mark);
}

bool Shows(const Background& b, const std::string& monitor) {
  return std::any_of(b.pictures.begin(), b.pictures.end(),
                     [&](const MonitorPicture& m) { return m.monitor == monitor; });
}

// The composed picture is made at its monitor's size in physical pixels, so every position but
// span shows it pixel for pixel there: centred, tiled from the corner, or scaled by one.
bool ShowsAsMade(Position p) { return p != Position::Unknown && p != Position::Span; }

// The same for the profile's values, which cover every monitor with one picture: "0" centre (or
// tile, with "TileWallpaper" "1"), "2" stretch, "6" fit, "10" fill; "22" (span) and anything not
// known do not. A missing "TileWallpaper" is "0".
bool ProfileShowsAsMade(const std::string& style, const std::string& tile) {
  const bool knownStyle = style == "0" || style == "2" || style == "6" || style == "10";
  return knownStyle && (tile.empty() || tile == "0" || tile == "1");
}

Step SetPicture(const std::string& monitor, const std::string& picture) {
  Step s;
  s.kind = Step::Kind::SetPicture;
  s.monitor = monitor;
  s.picture = picture;
  return s;
}

}  // namespace

std::string BackgroundText(const Background& b) {
  std::string out = std::string(kHeader) + "\r\n";
  auto line = [&](const char* key, const std::string& value) {
    if (OneLine(value)) out += std::string(key) + "=" + value + "\r\n";
  };
  line("PerMonitor", b.perMonitor ? "1" : "0");
  if (b.position != Position::Unknown) line("Position", std::to_string(static_cast<int>(b.position)));
  if (b.colour) line("Colour", std::to_string(*b.colour));
  if (!b.style.empty()) line("Style", b.style);
  if (!b.tile.empty()) line("Tile", b.tile);
  if (b.unrestorable) line("Unrestorable", "1");
  for (const MonitorPicture& m : b.pictures)
    if (OneLine(m.monitor) && m.monitor.find('|') == std::string::npos)
      line("Picture", std::string(m.primary ? "1" : "0") + "|" + m.monitor + "|" + m.picture);
  if (b.slideshow.running) {
    line("Slideshow", "1");
    line("SlideshowOptions", std::to_string(b.slideshow.options));
    line("SlideshowTick", std::to_string(b.slideshow.tickMs));
    for (const std::string& item : b.slideshow.items) line("SlideshowItem", item);
  }
  return out;
}

std::optional<Background> ParseBackground(const std::string& text) {
  std::string body = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? text.substr(3) : text;
  Background b;
  bool header = false;
  size_t at = 0;
  while (at <= body.size()) {
    size_t end = body.find('\n', at);
    if (end == std::string::npos) end = body.size();
    std::string line = body.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!header) {
      if (Trim(line).empty()) continue;
      if (Trim(line) != kHeader) return std::nullopt;
      header = true;
      continue;
    }
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
    const auto n = Number(value);
    if (key == "PerMonitor") {
      b.perMonitor = value == "1";
    } else if (key == "Position" && n && *n >= 0 && *n <= 5) {
      b.position = static_cast<Position>(*n);
    } else if (key == "Colour" && n && *n >= 0 && *n <= 0xFFFFFF) {
      b.colour = static_cast<uint32_t>(*n);
    } else if (key == "Style") {
      b.style = value;
    } else if (key == "Tile") {
      b.tile = value;
    } else if (key == "Unrestorable") {
      b.unrestorable = value == "1";
    } else if (key == "Picture") {
      const size_t bar1 = value.find('|'), bar2 = bar1 == std::string::npos ? bar1 : value.find('|', bar1 + 1);
      if (bar2 == std::string::npos) continue;
      b.pictures.push_back({value.substr(bar1 + 1, bar2 - bar1 - 1), value.substr(bar2 + 1), value.substr(0, bar1) == "1"});
    } else if (key == "Slideshow") {
      b.slideshow.running = value == "1";
    } else if (key == "SlideshowOptions" && n && *n >= 0 && *n <= 0xFFFFFFFFll) {
      b.slideshow.options = static_cast<uint32_t>(*n);
    } else if (key == "SlideshowTick" && n && *n >= 0 && *n <= 0xFFFFFFFFll) {
      b.slideshow.tickMs = static_cast<uint32_t>(*n);
    } else if (key == "SlideshowItem" && !value.empty()) {
      b.slideshow.items.push_back(value);
    }
  }
  if (!header) return std::nullopt;
  return b;
}

bool ShellMayRewrite(const std::string& path) {
  if (path.empty()) return false;
  const std::string p = AsciiLower(NormalisedForCompare(path));
  if (p.find("\\microsoft\\windows\\themes\\") != std::string::npos) return true;
  return AsciiLower(FileNameOf(path)).rfind("transcodedwallpaper", 0) == 0;
}

std::string PictureExtension(const std::string& head, const std::string& fallback) {
  auto starts = [&](const char* sig, size_t n) { return head.size() >= n && head.compare(0, n, sig, n) == 0; };
  if (starts("\xFF\xD8\xFF", 3)) return "jpg";
  if (starts("\x89PNG\r\n\x1A\n", 8)) return "png";
  if (starts("GIF87a", 6) || starts("GIF89a", 6)) return "gif";
  if (starts("BM", 2)) return "bmp";
  return fallback;
}

bool PlausiblePicture(const std::string& path) {
  constexpr size_t kMaxPathUnits = 259;
  if (Utf8ToUtf16(path).size() > kMaxPathUnits) return false;
  for (unsigned char c : path)
    if (c < 0x20 || c == 0x7F || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' || c == '|') return false;
  return true;
}

StartPlan PlanStart(const std::string& mark, const std::optional<Background>& saved, const Background& current,
                    const Places& places) {
  StartPlan plan;
  if (mark != kNoMark) {
    // Left by a host that did not end in order: the desktop shows the template's background now,
    // so what was kept then is what the exit puts back.
    plan.keep = LeftBehind(mark, saved);
    plan.mark = mark;
    return plan;
  }
  plan.keep = current;
  plan.writeRecord = true;
  if (!places.keepFolder.empty()) {
    int n = 0;
    for (MonitorPicture& m : plan.keep.pictures) {
      if (!ShellMayRewrite(m.picture)) continue;
      // One copy per file: a picture shown on every monitor is one cache file.
      auto same = std::find_if(plan.copies.begin(), plan.copies.end(), [&](const Copy& c) { return c.from == m.picture; });
      if (same == plan.copies.end()) {
        const std::string stem = ++n == 1 ? kCopyStem : std::string(kCopyStem) + "-" + std::to_string(n);
        plan.copies.push_back({m.picture, JoinPath(places.keepFolder, stem)});
      }
    }
  }
  plan.mark = plan.keep.PrimaryPicture();
  plan.tellUnrestorable = current.unrestorable;
  return plan;
}

void TakeCopies(StartPlan& plan) {
  for (Copy& c : plan.copies) {
    std::string data;
    std::string to;
    if (files::ReadAll(c.from, data) && !data.empty()) {
      const std::string ext = ExtensionOf(FileNameOf(c.from));
      to = c.to + "." + PictureExtension(data, ext.empty() ? "jpg" : ext);
      if (!files::WriteAll(to, data)) to.clear();
    }
    if (to.empty()) to = c.from;  // the original is the best there is
    for (MonitorPicture& m : plan.keep.pictures)
      if (m.picture == c.from) m.picture = to;
    c.to = to;
  }
  plan.mark = plan.keep.PrimaryPicture();
}

std::vector<Step> PlanComposed(const std::string& composed, const std::string& photoMonitor, bool perMonitor,
                               const Background& user) {
  std::vector<Step> steps;
  if (perMonitor) {
    steps.push_back(SetPicture(photoMonitor, composed));
    // The position is one for every monitor: the user's stays unless it would not show the picture
    // as it was made.
    if (!ShowsAsMade(user.position)) {
      Step centre;
      centre.kind = Step::Kind::SetPosition;
      centre.position = Position::Center;
      steps.push_back(centre);
    }
  } else {
    // The profile's style is read when the picture is set: centred, not tiled, unless the user's
    // already shows it as made on the primary monitor.
    if (!ProfileShowsAsMade(user.style, user.tile)) {
      Step style;
      style.kind = Step::Kind::SetStyle;
      style.style = "0";
      style.tile = "0";
      steps.push_back(style);
    }
    steps.push_back(SetPicture("", composed));
  }
  return steps;
}

RestorePlan PlanRestore(const Background& keep, const Background& current, const Places& places) {
  RestorePlan plan;
  bool refused = false;
  // The picture to set for a kept one; nothing for the template's own or one the system would
  // refuse. One inside the program folder goes out of it first.
  auto usable = [&](const std::string& p) -> std::optional<std::string> {
    if (SamePath(p, places.composed)) return std::nullopt;
    if (!PlausiblePicture(p)) {
      refused = true;
      return std::nullopt;
    }
    if (p.empty() || places.programFolder.empty() || places.keepFolder.empty() ||
        !IsSameOrInside(p, places.programFolder))
      return p;
    const std::string to = JoinPath(places.keepFolder, FileNameOf(p));
    if (std::none_of(plan.copies.begin(), plan.copies.end(), [&](const Copy& c) { return c.from == p; }))
      plan.copies.push_back({p, to});
    return to;
  };

  if (keep.perMonitor && current.perMonitor) {
    for (const MonitorPicture& m : keep.pictures) {
      // A monitor that is gone takes nothing; without a list of the monitors now, every kept one.
      if (!current.pictures.empty() && !Shows(current, m.monitor)) continue;
      if (auto p = usable(m.picture)) plan.steps.push_back(SetPicture(m.monitor, *p));
    }
    // A monitor added meanwhile that shows the composed background gets the primary picture.
    for (const MonitorPicture& m : current.pictures) {
      if (Shows(keep, m.monitor) || !SamePath(m.picture, places.composed)) continue;
      if (auto p = usable(keep.PrimaryPicture())) plan.steps.push_back(SetPicture(m.monitor, *p));
    }
    // Set back only when the desktop shows another now (the composed background changed it, or
    // a host before this one did): the position is every monitor's.
    if (keep.position != Position::Unknown && keep.position != current.position) {
      Step s;
      s.kind = Step::Kind::SetPosition;
      s.position = keep.position;
      plan.steps.push_back(s);
    }
    if (keep.colour) {
      Step s;
      s.kind = Step::Kind::SetColour;
      s.colour = *keep.colour;
      plan.steps.push_back(s);
    }
  } else {
    // One picture for every monitor; the profile's style is read when it is set, so it goes first.
    if ((!keep.style.empty() && keep.style != current.style) || (!keep.tile.empty() && keep.tile != current.tile)) {
      Step s;
      s.kind = Step::Kind::SetStyle;
      s.style = keep.style;
      s.tile = keep.tile;
      plan.steps.push_back(s);
    }
    if (auto p = usable(keep.PrimaryPicture())) plan.steps.push_back(SetPicture("", *p));
  }
  // Setting a picture ends a slideshow: started again last.
  if (keep.slideshow.running && !keep.slideshow.items.empty() && current.perMonitor) {
    Step s;
    s.kind = Step::Kind::StartSlideshow;
    s.slideshow = keep.slideshow;
    plan.steps.push_back(s);
  }
  plan.clearWhenPicturesSet = !refused;
  return plan;
}

bool ClearRecordAfter(const RestorePlan& plan, const std::vector<bool>& pictureResults, bool sessionEnding) {
  if (sessionEnding || !plan.clearWhenPicturesSet) return false;
  return std::all_of(pictureResults.begin(), pictureResults.end(), [](bool ok) { return ok; });
}

RestorePlan PlanUninstall(const std::string& mark, const std::optional<Background>& saved, const Background& current,
                          const Places& places) {
  auto inside = [&](const std::string& p) {
    return !p.empty() && !places.programFolder.empty() && IsSameOrInside(p, places.programFolder);
  };
  std::vector<std::string> left;  // monitors that show a file of the program folder
  for (const MonitorPicture& m : current.pictures)
    if (inside(m.picture)) left.push_back(m.monitor);
  if (left.empty()) return {};
  RestorePlan plan;
  if (mark != kNoMark) plan = PlanRestore(LeftBehind(mark, saved), current, places);
  // Whatever the record does not cover is cleared: no picture rather than a removed file.
  for (const std::string& monitor : left) {
    const bool covered = std::any_of(plan.steps.begin(), plan.steps.end(), [&](const Step& s) {
      return s.kind == Step::Kind::SetPicture && (s.monitor == monitor || s.monitor.empty());
    });
    if (!covered) plan.steps.push_back(SetPicture(current.perMonitor ? monitor : "", ""));
  }
  return plan;
}

}  // namespace lumora::wallpaper
