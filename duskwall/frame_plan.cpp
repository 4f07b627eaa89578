#include "duskwall/frame_plan.h"

namespace lumora::host {

std::optional<FramePlan> ChooseFrameMonitor(const std::vector<Monitor>& monitors, const std::string& wanted) {
  std::optional<Monitor> m = ChooseMonitor(monitors, wanted);
  if (!m) return std::nullopt;
  FramePlan plan;
  plan.monitor = *m;
  plan.files = FilesForMonitor(m->rect.width(), m->dpi);
  return plan;
}

void FitFrame(FramePlan& plan, const TemplatePlacement& placement, int bw, int bh) {
  const int cx = plan.monitor.rect.width(), cy = plan.monitor.rect.height();
  plan.scale = TemplateScale(plan.monitor.dpi, cx, cy, bw, bh);
  plan.onMonitor = PlaceTemplate(placement, cx, cy, plan.scale);
  plan.onScreen = plan.onMonitor.Offset(plan.monitor.rect.left, plan.monitor.rect.top);
}

}  // namespace lumora::host
