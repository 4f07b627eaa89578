// Template offers: the version list, the merge walk, the chooser's body and answer, progress.
#include "packages/template_offers.h"

#include <gtest/gtest.h>

#include "packages/update_texts.h"

namespace lumora {
namespace {

std::vector<int32_t> Ids(const std::vector<TemplateOffer>& list) {
  std::vector<int32_t> ids;
  for (const TemplateOffer& t : list) ids.push_back(t.id);
  return ids;
}

std::string Offer(const std::string& id, const std::string& version, const std::string& url, const std::string& more = "") {
  return "<template><id>" + id + "</id><version>" + version + "</version><url>" + url + "</url>" + more + "</template>";
}

TEST(TemplateOffers, VersionListKeepRuleAndOrder) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?><templates>" +
                    Offer("7", "2", "http://s/7.zip", "<name>七</name><size>300</size><extra>x</extra>") +
                    Offer("12", "3", "http://s/12.zip") + Offer("10", "1", "http://s/10.zip") +
                    Offer("0", "1", "http://s/0.zip") + Offer("5", "0", "http://s/5.zip") +
                    Offer("6", "1", "https://s/6.zip") + Offer("8", "1", "HTTP://s/8.zip") +
                    Offer("9x", "2abc", "http://s/9.zip") + "<template><id>4</id><url>http://s/4</url></template>" +
                    "<other><id>3</id></other></templates>";
  std::vector<TemplateOffer> offers = ParseVersionList(xml);
  EXPECT_EQ(Ids(offers), (std::vector<int32_t>{12, 10, 9, 7}));
  EXPECT_EQ(offers[3].name, "七");
  EXPECT_EQ(offers[3].size, 300);
  EXPECT_EQ(offers[0].name, "Unknow");
  EXPECT_EQ(offers[2].version, 2) << "numbers are read like atoi";
  EXPECT_TRUE(ParseVersionList("no xml").empty());
  EXPECT_TRUE(ParseVersionList("<list>" + Offer("1", "1", "http://s") + "</list>").empty());
}

TEST(TemplateOffers, MergeWalk) {
  auto offers = [](std::vector<std::pair<int, int>> list) {
    std::vector<TemplateOffer> out;
    for (auto [id, version] : list) {
      TemplateOffer t;
      t.id = id;
      t.version = version;
      out.push_back(t);
    }
    return out;
  };
  const struct {
    const char* label;
    std::vector<std::pair<int, int>> offered;
    std::vector<InstalledTemplate> installed;
    std::vector<int32_t> expected;
  } cases[] = {
      {"newer and missing", {{12, 3}, {10, 1}, {7, 2}}, {{12, 3}, {7, 1}}, {10, 7}},
      {"same or lower version", {{5, 2}, {4, 1}}, {{5, 2}, {4, 3}}, {}},
      {"above and below all installed", {{20, 1}, {1, 1}}, {{10, 1}, {5, 1}}, {20, 1}},
      {"nothing installed", {{3, 1}, {2, 1}}, {}, {3, 2}},
      {"nothing offered", {}, {{3, 1}}, {}},
  };
  for (const auto& c : cases) {
    std::vector<TemplateOffer> newList;
    AppendNewTemplates(offers(c.offered), c.installed, newList);
    EXPECT_EQ(Ids(newList), c.expected) << c.label;
  }
  std::vector<TemplateOffer> kept = offers({{99, 1}});
  AppendNewTemplates(offers({{3, 1}}), {}, kept);
  EXPECT_EQ(Ids(kept), (std::vector<int32_t>{99, 3})) << "the list is appended to, never cleared";
}

TEST(TemplateOffers, ChooserBodyAndAnswer) {
  EXPECT_EQ(ChooserRequestBody({{12, 3}, {7, 1}}),
            "<templates><template><id>12</id><version>3</version></template>"
            "<template><id>7</id><version>1</version></template></templates>");
  EXPECT_EQ(ChooserRequestBody({}), "<templates></templates>");

  const struct { const char* text; std::vector<int32_t> ids; } cases[] = {
      {"12,7", {12, 7}}, {"5,,6", {5}},   {",5", {}},      {"5,6,", {5, 6}}, {"abc", {}},
      {"0", {}},         {"-3,4", {4}},   {"8", {8}},      {"", {}},         {" 9, 10", {9, 10}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitChosenIds(c.text), c.ids) << c.text;

  std::vector<TemplateOffer> newList(2);
  newList[0].id = 12;
  newList[1].id = 10;
  EXPECT_EQ(Ids(SelectChosenTemplates(newList, SplitChosenIds("12,7,12"))), std::vector<int32_t>{12});
  EXPECT_TRUE(SelectChosenTemplates(newList, SplitChosenIds("7")).empty());
}

TEST(TemplateOffers, VersionListBytesAreDecodedAsTheirDeclarationSays) {
  const std::string spring = "\xB4\xBA";  // 春 in GBK
  const struct {
    std::string bytes, text;
  } cases[] = {
      {"<?xml version=\"1.0\" encoding=\"gb2312\"?><n>" + spring + "</n>", "<?xml version=\"1.0\" encoding=\"gb2312\"?><n>春</n>"},
      {"<?xml version='1.0' encoding='GBK' ?><n>" + spring + "</n>", "<?xml version='1.0' encoding='GBK' ?><n>春</n>"},
      {"<?xml version=\"1.0\"?><n>春</n>", "<?xml version=\"1.0\"?><n>春</n>"},  // silent: UTF-8
      {"\xEF\xBB\xBF<n>春</n>", "<n>春</n>"},                                      // a byte-order mark goes
      {"<n encoding=\"gbk\">春</n>", "<n encoding=\"gbk\">春</n>"},               // not a declaration
      {"<?xml encoding=\"gbk", "<?xml encoding=\"gbk"},                              // cut short: kept
  };
  for (const auto& c : cases) EXPECT_EQ(DecodeVersionList(c.bytes), c.text) << c.bytes;
}

TEST(TemplateOffers, ProgressBars) {
  const struct {
    uint32_t progress, maximum, done, total;
    int doneEntries, entries;
    int file;
    std::optional<int> overall;
  } cases[] = {
      {50, 200, 0, 1000, 0, 3, 25, 5},
      {200, 200, 800, 1000, 2, 3, 100, 100},
      {300, 200, 900, 1000, 2, 3, 100, 100},  // larger than announced: held at 100
      {4000000000u, 1, 4000000000u, 1, 0, 1, 100, 100},  // far past: still 100
      {10, 0, 0, 1000, 0, 3, 0, std::nullopt},  // total unknown: the overall bar keeps its place
      {10, 20, 0, 0, 1, 4, 50, 25},  // sizes add up to 0: finished entries of all
      {1, 3, 0, 3, 0, 1, 33, 33},  // truncated, not rounded
  };
  for (const auto& c : cases) {
    ProgressBars bars = ComputeProgressBars(c.progress, c.maximum, c.done, c.total, c.doneEntries, c.entries);
    EXPECT_EQ(bars.fileBar, c.file) << c.progress << "/" << c.maximum;
    EXPECT_EQ(bars.overallBar, c.overall) << c.progress << "/" << c.maximum;
  }
  std::vector<TemplateOffer> list(2);
  list[0].size = -1;
  list[1].size = 5;
  EXPECT_EQ(TotalAnnouncedBytes(list), 4u) << "sums wrap as 32-bit unsigned counters do";

  EXPECT_EQ(DownloadStatusText(texts::kTemplateDownloading, texts::kTemplateStarting, "海滩", 512, 2048),
            "正在下载模板[海滩],大小为2.00 KB,已下载512 bytes");
  EXPECT_EQ(DownloadStatusText(texts::kUpdateDownloading, texts::kUpdateStarting, "a.dll", 10, 0), "开始下载软件包[a.dll]");
}

}  // namespace
}  // namespace lumora
