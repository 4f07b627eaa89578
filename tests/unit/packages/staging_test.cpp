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

// Code is recognised by its name and by what was written: an executable header under any name
// needs the signature too.
TEST(Trust, ExecutableModulesByNameAndByHeader) {
  test::TempDir dir;
  const struct { const char* name; const char* contents; bool module; } cases[] = {
      {"a.exe", nullptr, true},        {"b.DLL", nullptr, true},          {"c.Scr", nullptr, true},
      {"d.exe.txt", nullptr, false},   {"exe", nullptr, false},           {"dir.dll\\x.png", nullptr, false},
      {"e.exe.", nullptr, true},       {"f.dll ", nullptr, true},         {"g.scr. .", nullptr, true},
      {"tool.dat", "MZ\x90\x00", true}, {"readme.txt", "Mozilla", false}, {"empty.bin", "", false},
      {"one.bin", "M", false},
  };
  for (const auto& c : cases) {
    std::string path = c.contents ? dir.Write(c.name, c.contents) : dir / c.name;
    EXPECT_EQ(trust::IsExecutableModule(path), c.module) << c.name;
  }
  VerdictScope scope(SignedByContents);
  std::string disguised = dir.Write("photo.jpg", "MZ\x90 unsigned code");
  std::string text = dir.Write("notes.txt", "text");
  EXPECT_FALSE(trust::AllModulesSigned({text, disguised}, "Lumora Software")) << "code under a picture's name";
  EXPECT_TRUE(trust::AllModulesSigned({text, dir.Write("signed.bin", "SIGNED BY Lumora Software\nMZ")}, "Lumora Software"));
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
      {"module by its header", serve("tool.dat", "MZ\x90 unsigned"), false, "tool.dat", "Lumora Software",
       StageFailure::Verify},
      {"name Windows would trim", serve("Duskwall.exe.", "MZ"), false, "Duskwall.exe.", "Lumora Software",
       StageFailure::ReadError},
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
