// Installing template packages: a good package acts as an unpack into the template folder, a bad
// one leaves the folder exactly as it was, and an install cut short is put right.
#include "packages/template_install.h"

#include <gtest/gtest.h>

#include <map>

#include "base/ansi.h"
#include "base/files.h"
#include "base/paths.h"
#include "lumora/templates.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zip_builder.h"

namespace lumora {
namespace {

using test::BuildZip;
using test::File;
using test::Folder;

std::string Info(int id, int version) {
  return ToAnsi("[Template]\r\nID=" + std::to_string(id) + "\r\nVersion=" + std::to_string(version) + "\r\nName=海滩\r\n");
}

// Every file and folder below root with its content ("<dir>" for folders).
void Snapshot(const std::string& root, const std::string& rel, std::map<std::string, std::string>& out) {
  for (const files::Entry& e : files::List(rel.empty() ? root : JoinPath(root, rel))) {
    std::string child = rel.empty() ? e.name : JoinPath(rel, e.name);
    if (e.isFolder) {
      out[child] = "<dir>";
      Snapshot(root, child, out);
    } else {
      out[child] = test::Read(JoinPath(root, child));
    }
  }
}
std::map<std::string, std::string> Snapshot(const std::string& root) {
  std::map<std::string, std::string> out;
  Snapshot(root, "", out);
  return out;
}

// The program folder with "Template" holding template 7, version 1, with a picture subfolder.
struct Installed {
  test::TempDir dir;
  std::string templates = dir / "Template";
  Installed() {
    dir.Write("Template\\7\\template.info", Info(7, 1));
    dir.Write("Template\\7\\preview.jpg", "old preview");
    dir.Write("Template\\7\\1024.htm", "old page 1");
    dir.Write("Template\\7\\1280.htm", "old page 2");
    dir.Write("Template\\7\\pic\\a.jpg", "old a");
  }
  // Installs the package as the offer of offeredId at offeredVersion (by default the update of 7).
  bool Install(const std::string& zipBytes, int offeredId = 7, int offeredVersion = 2) {
    std::string zip = dir.Write("lumora.zip", zipBytes);
    return InstallTemplatePackage(zip, templates, [&](const std::vector<std::string>& placed) {
      return TemplatePlaced(templates, placed, offeredId, offeredVersion);
    });
  }
  // Nothing but "Template" and the package is left in the program folder.
  void ExpectNoLeftovers() const {
    std::vector<std::string> names = test::Names(dir.path());
    EXPECT_EQ(names, (std::vector<std::string>{"lumora.zip", "Template"}));
  }
};

TEST(TemplateInstall, UpgradeReplacesItsFilesAndKeepsTheOthers) {
  Installed t;
  ASSERT_TRUE(t.Install(BuildZip({File("7/template.info", Info(7, 2)), File("7/1024.htm", "new page 1", true)})))
      << "the installed folder 7 provides the folder of both files";
  auto after = Snapshot(t.templates);
  EXPECT_EQ(after["7\\1024.htm"], "new page 1");
  EXPECT_EQ(after["7\\1280.htm"], "old page 2");
  EXPECT_EQ(after["7\\pic\\a.jpg"], "old a");
  auto info = ReadTemplateInfo(t.templates + "\\7");
  ASSERT_TRUE(info);
  EXPECT_EQ(info->version, 2);
  t.ExpectNoLeftovers();

  // A new template with its own folders, one of them empty.
  ASSERT_TRUE(t.Install(BuildZip({Folder("12/"), Folder("12/img/"), Folder("12/empty/"),
                                   File("12/template.info", Info(12, 1)), File("12/preview.jpg", "p"),
                                   File("12/1024.htm", "x"), File("12/1280.htm", "y"), File("12/img/b.jpg", "b")}),
                        12, 1));
  EXPECT_TRUE(files::IsFolder(t.templates + "\\12\\empty"));
  EXPECT_EQ(test::Read(t.templates + "\\12\\img\\b.jpg"), "b");
  t.ExpectNoLeftovers();

  // As Explorer and Python write it: no folder entries at all.
  ASSERT_TRUE(t.Install(BuildZip({File("13/template.info", Info(13, 1)), File("13/preview.jpg", "p"), File("13/1024.htm", "x"),
                                   File("13/1280.htm", "y"), File("13/img/deep/c.jpg", "c", true)}), 13, 1));
  EXPECT_EQ(test::Read(t.templates + "\\13\\img\\deep\\c.jpg"), "c");
  t.ExpectNoLeftovers();
}

TEST(TemplateInstall, AFailedPackageLeavesTheFolderAsItWas) {
  test::ZipSpec corrupt = File("7/1280.htm", std::string(30000, 'c'), true);
  corrupt.damageData = true;
  const struct {
    const char* what;
    std::string zip;
    int offeredId;
    int offeredVersion = 2;
  } cases[] = {
      {"3rd of 5 entries corrupt",
       BuildZip({File("7/template.info", Info(7, 2)), File("7/1024.htm", "new 1"), corrupt, File("7/preview.jpg", "new p"),
                 File("7/pic/a.jpg", "new a")}),
       7},
      {"climbing name", BuildZip({File("7/1024.htm", "new 1"), File("../x", "evil")}), 7},
      {"drive name", BuildZip({File("7/1024.htm", "new 1"), File("C:\\x", "evil")}), 7},
      {"device name", BuildZip({Folder("a/"), File("7/1024.htm", "new 1"), File("a/con.txt", "evil")}), 7},
      {"HTML page", "<html><body>Not here</body></html>", 7},
      {"cut package", BuildZip({File("7/1024.htm", std::string(5000, 'n'))}).substr(0, 2000), 7},
      {"no template with the offered ID",
       BuildZip({Folder("9/"), File("9/template.info", Info(9, 1)), File("9/preview.jpg", "p"), File("9/1024.htm", "x"),
                 File("9/1280.htm", "y")}),
       11, 1},
      // The installed copy carries the offered ID already: only what the package put in place counts.
      {"an update without template.info", BuildZip({File("7/1024.htm", "new page 1")}), 7},
      {"an update at an older version", BuildZip({File("7/template.info", Info(7, 1)), File("7/1024.htm", "new 1")}), 7},
      {"an update that brings another template",
       BuildZip({Folder("9/"), File("9/template.info", Info(9, 2)), File("9/preview.jpg", "p"), File("9/1024.htm", "x"),
                 File("9/1280.htm", "y")}),
       7},
      {"an update whose template.info the catalogue would not list",
       BuildZip({Folder("7b/"), File("7b/template.info", Info(7, 2)), File("7b/1024.htm", "x")}), 7},
      {"an upgrade that loses its template", BuildZip({File("7/template.info", Info(8, 2))}), 7},
      {"end record counts fewer entries than listed",
       BuildZip({File("7/template.info", Info(7, 2)), File("7/1024.htm", "new 1")}, nullptr, {false, 1}), 7},
      {"local header names another file", [] {
         test::ZipSpec s = File("7/1024.htm", "new 1");
         s.localName = "7/1280.htm";
         return BuildZip({File("7/template.info", Info(7, 2)), s});
       }(), 7},
      {"file where the installed tree has a folder", BuildZip({File("7/pic", "not a folder")}), 7},
      {"a name that would forge a journal line", BuildZip({File("7/1024.htm", "new 1"), Folder("7/x\nC commit/")}), 7},
  };
  for (const auto& c : cases) {
    Installed t;
    auto before = Snapshot(t.templates);
    EXPECT_FALSE(t.Install(c.zip, c.offeredId)) << c.what;
    EXPECT_EQ(Snapshot(t.templates), before) << c.what;
    EXPECT_FALSE(files::Exists(t.dir / "x")) << c.what;
    t.ExpectNoLeftovers();
  }
}

TEST(TemplateInstall, TheOfferedTemplateMayComeNewerOrInAFolderOfItsOwn) {
  const struct {
    const char* what;
    std::string zip;
  } cases[] = {
      {"a newer version than offered", BuildZip({File("7/template.info", Info(7, 3))})},
      {"beside the old copy",
       BuildZip({Folder("beach/"), Folder("beach/7/"), File("beach/7/template.info", Info(7, 2)),
                 File("beach/7/preview.jpg", "p"), File("beach/7/1024.htm", "x"), File("beach/7/1280.htm", "y")})},
  };
  for (const auto& c : cases) {
    Installed t;
    EXPECT_TRUE(t.Install(c.zip)) << c.what;
    t.ExpectNoLeftovers();
  }
}

TEST(TemplateInstall, AnUndoThatCannotFinishKeepsTheOriginalsForTheNextStart) {
  Installed t;
  auto before = Snapshot(t.templates);
  std::string zip = t.dir.Write("lumora.zip", BuildZip({File("7/1024.htm", "new page 1"), File("7/added.htm", "added")}));
  // With the package in place something (a viewer, a virus scanner) takes the replaced file's name,
  // so the original cannot go back yet; then the check refuses the package.
  bool installed = InstallTemplatePackage(zip, t.templates, [&](const std::vector<std::string>&) {
    files::DeleteTree(t.templates + "\\7\\1024.htm");
    t.dir.Write("Template\\7\\1024.htm\\held.txt", "x");
    return false;
  });
  EXPECT_FALSE(installed);
  EXPECT_EQ(test::Read(t.dir / (std::string(kTemplateKeptFolder) + "\\7\\1024.htm")), "old page 1")
      << "the only copy of the original stays";
  EXPECT_TRUE(files::IsFile(t.dir / kTemplateJournal));
  EXPECT_FALSE(files::Exists(t.templates + "\\7\\added.htm")) << "the steps that could be undone are";
  EXPECT_FALSE(RecoverTemplateInstall(t.templates)) << "still held";
  EXPECT_FALSE(t.Install(BuildZip({File("7/template.info", Info(7, 2))}))) << "nothing is built on a half undo";

  files::DeleteTree(t.templates + "\\7\\1024.htm");  // let go; the next start finishes the undo
  EXPECT_TRUE(RecoverTemplateInstall(t.templates));
  EXPECT_EQ(Snapshot(t.templates), before);
  EXPECT_EQ(test::Names(t.dir.path()), (std::vector<std::string>{"lumora.zip", "Template"}));
}

TEST(TemplateInstall, AnInstallCutShortIsPutRightAtTheNextStart) {
  // Before its commit: the replaced file comes back from the kept folder, the added one goes.
  Installed t;
  auto before = Snapshot(t.templates);
  t.dir.Write(std::string(kTemplateKeptFolder) + "\\7\\1024.htm", "old page 1");
  t.dir.Write("Template\\7\\1024.htm", "new page 1");
  t.dir.Write("Template\\7\\added.htm", "added");
  t.dir.Write(std::string(kTemplateStagingFolder) + "\\7\\1280.htm", "staged");
  t.dir.Write(kTemplateJournal, "K 7\\1024.htm\nA 7\\added.htm\nA 7\\1280");  // the last line was cut short
  EXPECT_TRUE(RecoverTemplateInstall(t.templates));
  EXPECT_EQ(Snapshot(t.templates), before);
  EXPECT_EQ(test::Names(t.dir.path()), std::vector<std::string>{"Template"});

  // After its commit: the new files stay, only the kept copies go.
  t.dir.Write(std::string(kTemplateKeptFolder) + "\\7\\1024.htm", "old page 1");
  t.dir.Write("Template\\7\\1024.htm", "new page 1");
  t.dir.Write(kTemplateJournal, "K 7\\1024.htm\nC commit\n");
  EXPECT_TRUE(RecoverTemplateInstall(t.templates));
  EXPECT_EQ(test::Read(t.templates + "\\7\\1024.htm"), "new page 1");
  EXPECT_EQ(test::Names(t.dir.path()), std::vector<std::string>{"Template"});
}

}  // namespace
}  // namespace lumora
