#pragma once
// The installed templates: the package format ("template.info"), the scan of the template folder,
// the catalogue with its categories, the category buttons and the list's filter decisions.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "imaging/image.h"

namespace lumora {

inline constexpr char kTemplateInfoFile[] = "template.info";
inline constexpr char kTemplateSection[] = "Template";

struct TemplateInfo {
  int32_t id = -1;
  std::string folder;  // full path, no trailing separator
  int32_t version = 0;
  std::string name;
  std::string preview;
  std::string page1;  // "HTML1": screens up to 1024 pixels wide
  std::string page2;  // "HTML2": wider screens
  std::vector<std::string> categories;
  int32_t imageIndex = -1;
  bool visible = true;
};

// "template.info" of folder read with its defaults; nothing when the ID is not positive or the
// preview or one of the pages is not an existing file.
std::optional<TemplateInfo> ReadTemplateInfo(const std::string& folder);
// The "Category" value split at commas, items trimmed, empty ones dropped.
std::vector<std::string> SplitCategories(const std::string& value);
// Every template at or below folder, in scan order (a folder before its subfolders, subfolders in
// the platform's listing order); template folders are searched further too. Links to folders
// (symbolic links, junctions) are not followed.
std::vector<TemplateInfo> ScanTemplates(const std::string& folder);
// What a package install asks before it commits: does a "template.info" among placedFiles (paths
// relative to folder, as the package put them in place) now make a template that the catalogue
// lists, with this ID at this version or a newer one? The installed copy of an older version
// carries the ID as well, so only what the package itself put in place counts.
bool TemplatePlaced(const std::string& folder, const std::vector<std::string>& placedFiles, int32_t id,
                    int32_t version);
// Drops every record for which another folder has the same ID and an equal or higher version:
// the highest version survives, and of equal ones the last found.
void RemoveSupersededDuplicates(std::vector<TemplateInfo>& templates);
// Highest ID first.
void SortById(std::vector<TemplateInfo>& templates);
// Appends the categories of the templates, in order, that the list does not hold yet.
void MergeCategories(const std::vector<TemplateInfo>& templates, std::vector<std::string>& categories);

// Preview pictures are shown at this size, scaled without keeping the aspect ratio.
inline constexpr int kPreviewWidth = 190;
inline constexpr int kPreviewHeight = 140;
// The template's preview at 190 × 140, 24-bit, nearest pixel (a JPEG sampled from its reduced-size
// decode); nothing when it cannot be read.
std::optional<Image> LoadPreview(const TemplateInfo& t);

// The catalogue the main window holds. The category list only ever grows: a rescan adds names.
struct Catalogue {
  std::vector<TemplateInfo> templates;
  std::vector<std::string> categories;
  // The image index each preview file (path and last-write time) got at its first decode.
  using PreviewKey = std::pair<std::string, int64_t>;
  std::map<PreviewKey, int32_t> previewIndex;

  // Receives each template's preview (nullptr when it could not be read) and returns the image
  // index the template gets.
  using AddPreview = std::function<int32_t(const Image* preview)>;
  // Scans templateRoot afresh: scan, duplicates, sort, categories, previews; all visible. Previews
  // decoded by an earlier scan are not decoded again: their image index is reused.
  void Rescan(const std::string& templateRoot, const AddPreview& addPreview);
  // Every template visible.
  void ShowAll();
  // Visible exactly when its categories hold category (case-sensitive).
  void Filter(const std::string& category);
  // The first template whose folder is exactly folder (the list's "Path" text); null when none.
  const TemplateInfo* FindByFolder(const std::string& folder) const;
};

// Category buttons in the row after "全部".
inline constexpr int kFirstCategoryId = 8000;
struct CategoryButton {
  int id;
  std::string name;
  int left, top, right, bottom;
};
// One button per category while it fits: from x = 261, each 5 pixels after the last and
// 8 pixels per byte of the name in the ANSI code page wide; the first that would end past
// x = 650 and all after it get none.
std::vector<CategoryButton> LayoutCategoryButtons(const std::vector<std::string>& categories);

}  // namespace lumora
