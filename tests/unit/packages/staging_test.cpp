// Staging decisions that need the configurable signature double (POSIX only), and the final move.
#include "packages/staging.h"

#include <gtest/gtest.h>

#include "base/files.h"
#include "packages/posix/trust_double.h"
#include "packages/trust.h"
#include "tests/support/standin_client.h"
#include "tests/support/zip_builder.h"
#include "tests/support/temp_dir.h"

namespace lumora {
namespace {

struct VerdictScope {
  explicit VerdictScope(trust::Verdict v) { trust::SetVerdictForTests(std::move(v)); }
  ~VerdictScope() { trust::SetVerdictForTests(nullptr); }
};

// Files whose first line is "SIGNED BY <publisher>" count as signed by that publisher.
bool SignedByContents(const std::string& path, const std::string& publisher) {
  std::string data;
  files::ReadAll(path, data);
  return data.substr(0, data.find('\n')) == "SIGNED BY " + publisher;
}

TEST(Trust, ExecutableModules) {
  const struct { const char* name; bool module; } cases[] = {
      {"a.exe", true}, {"b.DLL", true}, {"c.Scr", true}, {"d.exe.txt", false}, {"exe", false}, {"dir.dll\\x.png", false},
  };
  for (const auto& c : cases) EXPECT_EQ(trust::IsExecutableModule(c.name), c.module) << c.name;
}

TEST(StagingSigned, ModulesNeedTheConfiguredPublishersSignature) {
  if (test::StandinAddress().empty()) GTEST_SKIP() << "LUMORA_TEST_SERVER is not set (the stand-in server)";
  VerdictScope scope(SignedByContents);
  test::TempDir dir;
  auto serve = [](const std::string& name, const std::string& body) {
    std::string path = "/t/packages/native-" + name;
    EXPECT_TRUE(test::StandinAnswer(path, body));
    return test::StandinBase() + path;
  };
  std::string signedDll = "SIGNED BY Lumora Software\nMZ...";
  std::string pkg = test::BuildZip({test::Folder("bin/"), test::File("bin/readme.txt", "text"),
                                    test::File("bin/tool.exe", "SIGNED BY Someone Else")});
  const struct {
    const char* label;
    std::string url;
    bool zip;
    std::string path;
    std::string publisher;
    StageFailure failure;
  } cases[] = {
      {"signed module", serve("good.dll", signedDll), false, "good.dll", "Lumora Software", StageFailure::None},
      {"no publisher set", serve("good.dll", signedDll), false, "good.dll", "", StageFailure::Verify},
      {"other publisher", serve("good.dll", signedDll), false, "good.dll", "Lumora", StageFailure::Verify},
      {"module inside a package", serve("pkg.zip", pkg), true, "pkg\\", "Lumora Software", StageFailure::Verify},
      {"non-module needs no signature", serve("a.txt", "plain"), false, "a.txt", "", StageFailure::None},
  };
  for (const auto& c : cases) {
    ManifestMap updates;
    updates[c.path] = {"1.0", "", c.url, 1, c.zip, ""};
    StageSettings s{dir / "_lumora", dir / "_lumora.zip", c.publisher};
    EXPECT_EQ(StageUpdates(updates, s, StageObserver()).failure, c.failure) << c.label;
  }
}

}  // namespace
}  // namespace lumora
