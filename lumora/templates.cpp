#include "lumora/templates.h"

#include <algorithm>

#include "base/ansi.h"
#include "base/files.h"
#include "imaging/image_codec.h"
#include "base/paths.h"
#include "base/profile.h"
#include "base/text.h"

namespace lumora {

std::vector<std::string> SplitCategories(const std::string& value) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    size_t comma = value.find(',', start);
    std::string item = Trim(value.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (!item.empty()) out.push_back(item);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return out;
}

std::optional<TemplateInfo> ReadTemplateInfo(const std::string& folder) {
  const std::string file = JoinPath(folder, kTemplateInfoFile);
  TemplateInfo t;
  t.id = profile::ReadInt(file, kTemplateSection, "ID", -1);
  if (t.id <= 0) return std::nullopt;
  t.folder = TrimTrailingSeparators(folder);
  t.version = profile::ReadInt(file, kTemplateSection, "Version", 0);
  t.name = profile::ReadString(file, kTemplateSection, "Name", "无", 1024);
  t.preview = profile::ReadString(file, kTemplateSection, "Preview", "preview.jpg");
  t.page1 = profile::ReadString(file, kTemplateSection, "HTML1", "1024.htm");
  t.page2 = profile::ReadString(file, kTemplateSection, "HTML2", "1280.htm");
  t.categories = SplitCategories(profile::ReadString(file, kTemplateSection, "Category", "", 1024));
  for (const std::string* name : {&t.preview, &t.page1, &t.page2})
    if (!files::IsFile(JoinPath(t.folder, *name))) return std::nullopt;
  return t;
}

static void Scan(const std::string& folder, std::vector<TemplateInfo>& out) {
  if (auto t = ReadTemplateInfo(folder)) out.push_back(std::move(*t));
  for (const files::Entry& e : files::List(folder))
    if (e.isFolder) Scan(JoinPath(folder, e.name), out);
}

std::vector<TemplateInfo> ScanTemplates(const std::string& folder) {
  std::vector<TemplateInfo> out;
  Scan(TrimTrailingSeparators(folder), out);
  return out;
}

void RemoveSupersededDuplicates(std::vector<TemplateInfo>& templates) {
  size_t pos = 0;
  while (pos < templates.size()) {
    const TemplateInfo& cur = templates[pos];
    bool superseded = std::any_of(templates.begin(), templates.end(), [&](const TemplateInfo& other) {
      return other.id == cur.id && other.folder != cur.folder && other.version >= cur.version;
    });
    if (superseded)
      templates.erase(templates.begin() + static_cast<ptrdiff_t>(pos));
    else
      ++pos;
  }
}

void SortById(std::vector<TemplateInfo>& templates) {
  std::stable_sort(templates.begin(), templates.end(),
                   [](const TemplateInfo& a, const TemplateInfo& b) { return a.id > b.id; });
}

void MergeCategories(const std::vector<TemplateInfo>& templates, std::vector<std::string>& categories) {
  for (const TemplateInfo& t : templates)
    for (const std::string& c : t.categories)
      if (std::find(categories.begin(), categories.end(), c) == categories.end()) categories.push_back(c);
}

std::optional<Image> LoadPreview(const TemplateInfo& t) {
  auto img = LoadImageFile(JoinPath(t.folder, t.preview));
  if (!img) return std::nullopt;
  Image preview = img->ResampleNearest(kPreviewWidth, kPreviewHeight);
  if (preview.Empty()) return std::nullopt;
  preview.ToRgb();
  return preview;
}

void Catalogue::Rescan(const std::string& templateRoot, const AddPreview& addPreview) {
  templates = ScanTemplates(templateRoot);
  RemoveSupersededDuplicates(templates);
  SortById(templates);
  MergeCategories(templates, categories);
  for (TemplateInfo& t : templates) {
    auto preview = LoadPreview(t);
    t.imageIndex = addPreview ? addPreview(preview ? &*preview : nullptr) : -1;
    t.visible = true;
  }
}

void Catalogue::ShowAll() {
  for (TemplateInfo& t : templates) t.visible = true;
}

void Catalogue::Filter(const std::string& category) {
  for (TemplateInfo& t : templates)
    t.visible = std::find(t.categories.begin(), t.categories.end(), category) != t.categories.end();
}

const TemplateInfo* Catalogue::FindByFolder(const std::string& folder) const {
  for (const TemplateInfo& t : templates)
    if (t.folder == folder) return &t;
  return nullptr;
}

std::vector<CategoryButton> LayoutCategoryButtons(const std::vector<std::string>& categories) {
  constexpr int kStartX = 261;  // right edge of the "全部" button (left 229, width 32)
  constexpr int kGap = 5, kPixelsPerByte = 8, kLimit = 650, kTop = 178, kBottom = 198;
  std::vector<CategoryButton> out;
  int x = kStartX;
  for (const std::string& name : categories) {
    int left = x + kGap;
    int right = left + kPixelsPerByte * static_cast<int>(ToAnsi(name).size());
    if (right > kLimit) break;
    out.push_back({kFirstCategoryId + static_cast<int>(out.size()), name, left, kTop, right, kBottom});
    x = right;
  }
  return out;
}

}  // namespace lumora
