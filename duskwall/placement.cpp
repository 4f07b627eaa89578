#include "duskwall/placement.h"

namespace lumora::host {

Rect PlacementFromText(const std::string& xml, int cx, int cy, double s) {
  return PlaceTemplate(ParsePlacement(xml), cx, cy, s);
}

Rect ReadPlacement(const std::string& path, int cx, int cy, double s) {
  return PlaceTemplate(ReadPlacementFile(path), cx, cy, s);
}

}  // namespace lumora::host
