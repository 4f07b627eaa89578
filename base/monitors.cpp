#include "base/monitors.h"

#include "base/text.h"

namespace lumora {

std::vector<Monitor> PlatformMonitors();

namespace {
std::function<std::vector<Monitor>()>& Source() {
  static std::function<std::vector<Monitor>()> source;
  return source;
}
}  // namespace

std::vector<Monitor> ListMonitors() { return Source() ? Source()() : PlatformMonitors(); }

void SetMonitorSource(std::function<std::vector<Monitor>()> source) { Source() = std::move(source); }

std::optional<Monitor> ChooseMonitor(const std::vector<Monitor>& monitors, const std::string& device) {
  if (monitors.empty()) return std::nullopt;
  if (!device.empty())
    for (const Monitor& m : monitors)
      if (EqualsNoCase(m.device, device)) return m;
  for (const Monitor& m : monitors)
    if (m.primary) return m;
  return monitors.front();
}

bool SameMonitorLayout(const std::vector<Monitor>& a, const std::vector<Monitor>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].device != b[i].device || a[i].rect != b[i].rect || a[i].dpi != b[i].dpi || a[i].primary != b[i].primary)
      return false;
  return true;
}

}  // namespace lumora
