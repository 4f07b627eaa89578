#pragma once
// Templates the server offers: the version list, which offers are new against the installed
// templates, the chooser's request body, the ids the chooser hands back, and the arithmetic of
// the download dialog's progress.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lumora {

struct TemplateOffer {
  int32_t id = -1;
  int32_t version = -1;
  std::string name = "Unknow";
  std::string url;
  int32_t size = 0;
};

// An installed template as the offers are compared with it.
struct InstalledTemplate {
  int32_t id = 0;
  int32_t version = 0;
};

// The offers of a version list document (UTF-8 text), read through "templates/template": kept
// when id > 0, version > 0 and the url begins exactly with "http://"; sorted by id, highest
// first. A text that is not XML gives no offers.
std::vector<TemplateOffer> ParseVersionList(const std::string& xml);

// The version list's bytes as UTF-8 text, decoded as their XML declaration says: GBK for "gbk",
// "gb2312" or "gb18030" (any letter case), UTF-8 otherwise and when it says nothing; a UTF-8
// byte-order mark is dropped.
std::string DecodeVersionList(const std::string& bytes);

// Walks the offers and the installed list (both highest id first) and appends to newList every
// offer that is not installed or is newer than the installed one. newList is never cleared.
void AppendNewTemplates(const std::vector<TemplateOffer>& offers, const std::vector<InstalledTemplate>& installed,
                        std::vector<TemplateOffer>& newList);

// The body the chooser posts: the installed templates in their order, no declaration, no blanks.
std::string ChooserRequestBody(const std::vector<InstalledTemplate>& installed);

// The positive ids of the chooser's comma-separated answer. An empty item (a leading comma, two
// commas in a row) ends the list there: "5,,6" gives only 5.
std::vector<int32_t> SplitChosenIds(const std::string& text);

// The entries of newList whose id was chosen, in newList's order, each at most once.
std::vector<TemplateOffer> SelectChosenTemplates(const std::vector<TemplateOffer>& newList,
                                                 const std::vector<int32_t>& ids);

// Sum of the announced sizes as the dialog counts them (32-bit unsigned).
uint32_t TotalAnnouncedBytes(const std::vector<TemplateOffer>& list);

// Progress bars of a download dialog, both held within 0 to 100 (a package larger than announced
// stops the overall bar at 100).
struct ProgressBars {
  int fileBar = 0;
  // Unset while the total of the current download is unknown: the overall bar keeps its position.
  std::optional<int> overallBar;
};
// progress/maximum: the current download; doneBytes/totalBytes: the announced sizes of the
// entries finished so far and of all entries. When the announced sizes add up to 0, the overall
// bar shows finished entries out of all entries.
ProgressBars ComputeProgressBars(uint32_t progress, uint32_t maximum, uint32_t doneBytes, uint32_t totalBytes,
                                 int doneEntries, int totalEntries);

// The status line while a download runs: knownFormat ("...[%s],大小为%s,已下载%s") with the name
// and the formatted maximum and progress when the total is known, else startFormat ("...[%s]").
std::string DownloadStatusText(const char* knownFormat, const char* startFormat, const std::string& name,
                               uint32_t progress, uint32_t maximum);

}  // namespace lumora
