// The template version list over arbitrary bytes as the server sends them (decoded as their
// declaration says), then the merge walk against a fixed installed list.
#include <cstddef>
#include <cstdint>
#include <string>

#include "packages/template_offers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<lumora::TemplateOffer> offers = lumora::ParseVersionList(lumora::DecodeVersionList(text));
  std::vector<lumora::InstalledTemplate> installed = {{100, 2}, {12, 3}, {7, 1}};
  std::vector<lumora::TemplateOffer> newList;
  lumora::AppendNewTemplates(offers, installed, newList);
  lumora::SplitChosenIds(text);
  return 0;
}
