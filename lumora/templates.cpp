#include "lumora/templates.h"

#include <algorithm>
#include <cstring>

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
  // A link to a folder is not followed: one pointing back up would make the scan endless.
  for (const files::Entry& e : files::List(folder))
    if (e.isFolder && !e.isLink) Scan(JoinPath(folder, e.name), out);
}

std::vector<TemplateInfo> ScanTemplates(const std::string& folder) {
  std::vector<TemplateInfo> out;
  Scan(TrimTrailingSeparators(folder), out);
  return out;
}

bool TemplatePlaced(const std::string& folder, const std::vector<std::string>& placedFiles, int32_t id,
                    int32_t version) {
  for (std::string rel : placedFiles) {
    std::replace(rel.begin(), rel.end(), '/', '\\');
    size_t slash = rel.find_last_of('\\');
    std::string name = slash == std::string::npos ? rel : rel.substr(slash + 1);
    if (!EqualsNoCase(name, kTemplateInfoFile)) continue;
    std::string parent = slash == std::string::npos ? std::string() : rel.substr(0, slash);
    auto t = ReadTemplateInfo(parent.empty() ? TrimTrailingSeparators(folder) : JoinPath(folder, parent));
    if (t && t->id == id && t->version >= version) return true;
  }
  return false;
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

namespace {

// Samples the decoded rows straight into the 190 × 140 preview: each preview pixel takes the
// picture's pixel under its centre. JPEG previews are decoded at the smallest DCT scale that still
// gives at least the preview's size, a fraction of the full decode's work.
class PreviewSink : public ImageRowSink {
 public:
  explicit PreviewSink(Image& out) : out_(out) {}
  int ReducedScale(int width, int height) override {
    return ShrinkOnLoadScale(width, height, kPreviewWidth, kPreviewHeight);
  }
  bool Begin(int width, int height, int channels) override {
    if (!out_.Reset(kPreviewWidth, kPreviewHeight, channels)) return false;
    height_ = height;
    channels_ = channels;
    column_.resize(kPreviewWidth);
    for (int j = 0; j < kPreviewWidth; ++j)
      column_[j] = static_cast<size_t>((2 * int64_t{j} + 1) * width / (2 * int64_t{kPreviewWidth})) * channels;
    next_ = 0;
    return true;
  }
  void Row(int y, const uint8_t* pixels) override {
    for (; next_ < kPreviewHeight && SourceRow(next_) == y; ++next_) {
      uint8_t* dst = out_.Row(next_);
      for (int j = 0; j < kPreviewWidth; ++j, dst += channels_) std::memcpy(dst, pixels + column_[j], channels_);
    }
  }

 private:
  int SourceRow(int i) const { return static_cast<int>((2 * int64_t{i} + 1) * height_ / (2 * int64_t{kPreviewHeight})); }

  Image& out_;
  int height_ = 0, channels_ = 3, next_ = 0;
  std::vector<size_t> column_;
};

}  // namespace

std::optional<Image> LoadPreview(const TemplateInfo& t) {
  std::string data;
  if (!files::ReadAll(JoinPath(t.folder, t.preview), data)) return std::nullopt;
  Image preview;
  PreviewSink sink(preview);
  if (!DecodeImageRows(data.data(), data.size(), sink)) return std::nullopt;
  preview.ToRgb();
  return preview;
}

void Catalogue::Rescan(const std::string& templateRoot, const AddPreview& addPreview) {
  templates = ScanTemplates(templateRoot);
  RemoveSupersededDuplicates(templates);
  SortById(templates);
  MergeCategories(templates, categories);
  for (TemplateInfo& t : templates) {
    t.visible = true;
    // A preview is decoded once per start: a rescan after a template update reuses the image of
    // every preview file that is still the same.
    const std::string file = JoinPath(t.folder, t.preview);
    const PreviewKey key{file, files::LastWriteTime(file)};
    auto known = previewIndex.find(key);
    if (known != previewIndex.end()) {
      t.imageIndex = known->second;
      continue;
    }
    auto preview = LoadPreview(t);
    t.imageIndex = addPreview ? addPreview(preview ? &*preview : nullptr) : -1;
    previewIndex[key] = t.imageIndex;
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
