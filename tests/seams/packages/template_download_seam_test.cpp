// The main program's server work against the stand-in of the maker's server: the probe, the
// version list, and the download dialog's worker with its cancel. The same cases run against the
// platform's services under Wine and against libcurl natively.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "base/ansi.h"
#include "base/files.h"
#include "base/paths.h"
#include "packages/server_check.h"
#include "packages/template_download.h"
#include "tests/support/standin_client.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zip_builder.h"

namespace lumora {
namespace {

using test::BuildZip;
using test::File;
using test::Folder;

std::string Unique(const std::string& name) {
  static std::atomic<unsigned> n{0};
  return "/t/templates/" + std::to_string(reinterpret_cast<uintptr_t>(&n) & 0xFFFF) + "-" + std::to_string(n++) + "-" +
         name;
}

// A package of template id with its four files (the check only needs it to be listed).
std::string TemplatePackage(int id, int version, size_t padding = 0) {
  std::string f = std::to_string(id);
  std::string info = "[Template]\r\nID=" + f + "\r\nVersion=" + std::to_string(version) + "\r\n";
  return BuildZip({Folder(f + "/"), File(f + "/template.info", info), File(f + "/preview.jpg", "p"),
                   File(f + "/1024.htm", "a"), File(f + "/1280.htm", "b"), File(f + "/pad.bin", std::string(padding, 'x'))});
}

TemplateOffer Offer(int id, const std::string& path, int size) {
  TemplateOffer o;
  o.id = id;
  o.version = 1;
  o.name = "模板" + std::to_string(id);
  o.url = test::StandinBase() + path;
  o.size = size;
  return o;
}

// Listed when its template.info is in place: enough for the worker's contract here.
bool Listed(const std::string& templates, const TemplateOffer& o) {
  return files::IsFile(JoinPath(templates, std::to_string(o.id) + "\\template.info"));
}

size_t Requests(const std::string& path) {
  std::string log = test::StandinLog();
  size_t count = 0;
  for (size_t at = log.find("GET " + path); at != std::string::npos; at = log.find("GET " + path, at + 1)) ++count;
  return count;
}

TEST(TemplateDownloadSeam, ChosenTemplatesArriveInListOrderAndPackagesAreDeleted) {
  LUMORA_NEEDS_STANDIN();
  test::TempDir dir;
  std::string p12 = Unique("12.zip"), p7 = Unique("7.zip"), bad = Unique("bad.zip");
  ASSERT_TRUE(test::StandinAnswer(p12, TemplatePackage(12, 1)));
  ASSERT_TRUE(test::StandinAnswer(p7, TemplatePackage(7, 1)));
  ASSERT_TRUE(test::StandinAnswer(bad, "<html>not a package</html>"));
  std::vector<TemplateOffer> newList{Offer(12, p12, 400), Offer(10, bad, 10), Offer(7, p7, 400)};
  std::vector<TemplateOffer> chosen = SelectChosenTemplates(newList, SplitChosenIds("7,12"));

  TemplateDownloadSettings s;
  s.templateFolder = dir / "Template";
  s.packagePath = dir / "lumora.zip";
  std::vector<std::string> events;
  TemplateDownloadObserver o;
  o.onEntry = [&](int k, int n, const std::string& name) { events.push_back(std::to_string(k) + "/" + std::to_string(n) + " " + name); };
  o.onInstalled = [&](const std::string& name, bool ok) { events.push_back(name + (ok ? " ok" : " failed")); };
  o.listed = [&](const TemplateOffer& offer, const std::vector<std::string>&) { return Listed(s.templateFolder, offer); };
  TemplateDownloadResult r = DownloadTemplates(chosen, s, o);
  EXPECT_EQ(r.installed, 2);
  EXPECT_EQ(r.failures, 0);
  EXPECT_EQ(events, (std::vector<std::string>{"1/2 模板12", "模板12 ok", "2/2 模板7", "模板7 ok"}));
  std::string log = test::StandinLog();
  EXPECT_LT(log.find(p12), log.find(p7)) << "12 is asked for first";
  EXPECT_TRUE(files::IsFile(s.templateFolder + "\\7\\1280.htm"));
  EXPECT_FALSE(files::Exists(s.packagePath));

  // A page where a package should be: a failure, nothing written, nothing left behind.
  r = DownloadTemplates({Offer(10, bad, 10)}, s, o);
  EXPECT_EQ(r.failures, 1);
  EXPECT_FALSE(files::Exists(s.templateFolder + "\\10"));
  EXPECT_FALSE(files::Exists(s.packagePath));
}

TEST(TemplateDownloadSeam, CancelEndsTheRunAndNothingUninstalledReachesTheFolder) {
  LUMORA_NEEDS_STANDIN();
  test::TempDir dir;
  // Slow body: the cancel is noticed at the next progress notification of the second download.
  std::string p1 = Unique("1.zip"), p2 = Unique("2.zip"), p3 = Unique("3.zip");
  ASSERT_TRUE(test::StandinAnswer(p1, TemplatePackage(1, 1)));
  ASSERT_TRUE(test::StandinAnswer(p2, TemplatePackage(2, 1, 4096 * 30), 200, 100));
  ASSERT_TRUE(test::StandinAnswer(p3, TemplatePackage(3, 1)));
  TemplateDownloadSettings s;
  s.templateFolder = dir / "Template";
  s.packagePath = dir / "lumora.zip";
  std::atomic<bool> cancel{false};
  TemplateDownloadObserver o;
  o.cancelled = [&] { return cancel.load(); };
  o.onProgress = [&](const StageProgress& p) {
    if (*p.name == "模板2" && p.progress > 0) cancel = true;  // the user says Yes mid-download
    return !cancel.load();
  };
  TemplateDownloadResult r = DownloadTemplates({Offer(1, p1, 1), Offer(2, p2, 1), Offer(3, p3, 1)}, s, o);
  EXPECT_TRUE(r.cancelled);
  EXPECT_EQ(r.installed, 1);
  EXPECT_EQ(Requests(p3), 0u) << "the third is never asked for";
  EXPECT_FALSE(files::Exists(s.templateFolder + "\\2"));
  EXPECT_FALSE(files::Exists(s.packagePath));

  // A silent stall: no notification comes, so the worker goes on waiting for the server. When it
  // finally finishes, the package that arrived is not installed and the run ends there.
  std::string stall = Unique("stall.zip");
  ASSERT_TRUE(test::StandinAnswer(stall, TemplatePackage(4, 1, 4096 * 2), 200, 3000));
  cancel = false;
  std::atomic<bool> flowing{false};
  o.onProgress = [&](const StageProgress& p) {
    if (p.progress > 0) flowing = true;
    return !cancel.load();
  };
  std::thread worker([&] { r = DownloadTemplates({Offer(4, stall, 1), Offer(3, p3, 1)}, s, o); });
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!flowing && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  cancel = true;
  worker.join();
  EXPECT_TRUE(r.cancelled);
  EXPECT_EQ(r.installed, 0);
  EXPECT_FALSE(files::Exists(s.templateFolder + "\\4"));
  EXPECT_EQ(Requests(p3), 0u);
}

TEST(ServerCheckSeam, ProbeAndVersionList) {
  LUMORA_NEEDS_STANDIN();
  // The probe asks with HEAD: a server that answers GET but not HEAD is not reachable.
  std::string headless = Unique("ad.php"), moved = Unique("moved.php"), target = Unique("target.php");
  ASSERT_TRUE(test::StandinScript(headless, "ad", 200, ""));
  ASSERT_TRUE(test::StandinScript(headless, "", 404, "method=HEAD"));
  EXPECT_FALSE(net::ProbeServer(test::StandinBase() + headless));
  ASSERT_TRUE(test::StandinScript(moved, "", 302, "location=" + test::StandinBase() + target));
  ASSERT_TRUE(test::StandinScript(target, "ad", 200, ""));
  EXPECT_TRUE(net::ProbeServer(test::StandinBase() + moved)) << "a redirect to a 200 page is reachable";
  EXPECT_NE(test::StandinLog().find("HEAD " + moved), std::string::npos);
  EXPECT_FALSE(net::ProbeServer("http://127.0.0.1:1/v2/ad.php"));

  std::string list = Unique("version.php");
  ASSERT_TRUE(test::StandinScript(list, "server error", 500, ""));
  EXPECT_EQ(net::FetchVersionList(test::StandinBase() + list).result, net::FetchResult::BadStatus);

  // A GBK list, then (on the same path) a UTF-8 one sent without a length.
  std::string gbk = ToAnsi("<?xml version=\"1.0\" encoding=\"GB2312\"?><templates><template><id>7</id><version>2</version>"
                           "<name>春天的海滩</name><url>http://h/7.zip</url><size>9</size></template></templates>");
  std::string utf8 = "<templates><template><id>8</id><version>1</version><name>夏天</name><url>http://h/8.zip</url></template></templates>";
  ASSERT_TRUE(test::StandinScript(list, gbk, 200, ""));
  ASSERT_TRUE(test::StandinScript(list, utf8, 200, "append=1&no_length=1"));
  net::Fetched f = net::FetchVersionList(test::StandinBase() + list + "?mac=00&edition=test&release=1.0");
  ASSERT_EQ(f.result, net::FetchResult::Ok);
  std::vector<TemplateOffer> offers = ParseVersionList(DecodeVersionList(f.body));
  ASSERT_EQ(offers.size(), 1u);
  EXPECT_EQ(offers[0].name, "春天的海滩");
  EXPECT_EQ(offers[0].size, 9);
  f = net::FetchVersionList(test::StandinBase() + list);
  ASSERT_EQ(f.result, net::FetchResult::Ok);
  offers = ParseVersionList(DecodeVersionList(f.body));
  ASSERT_EQ(offers.size(), 1u);
  EXPECT_EQ(offers[0].name, "夏天");

  EXPECT_EQ(net::FetchVersionList("http://127.0.0.1:1/v2/version.php").result, net::FetchResult::SendFailed);
}

}  // namespace
}  // namespace lumora
