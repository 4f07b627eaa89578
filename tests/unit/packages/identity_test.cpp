// Client identity and the request URLs.
#include "packages/identity.h"

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace lumora {
namespace {

TEST(Identity, EditionAndPublisherFromEditionIni) {
  test::TempDir dir;
  std::string folder = dir.path() + "\\";
  EXPECT_EQ(ReadEdition(folder), "unknown");
  EXPECT_EQ(ReadPublisher(folder), "");
  EXPECT_EQ(ReadServerBase(folder), "http://lumora.example.com") << "the build's setting";
  dir.Write("Edition.ini", "[GLOBAL]\r\nEdition=\r\nPublisher=Lumora Software\r\nServer=http://127.0.0.1:8080//\r\n");
  EXPECT_EQ(ReadServerBase(folder), "http://127.0.0.1:8080") << "paths are added with their own slash";
  EXPECT_EQ(ReadEdition(folder), "") << "an empty value is not the default";
  EXPECT_EQ(ReadPublisher(folder), "Lumora Software");
  dir.Write("Edition.ini", "[GLOBAL]\r\nEdition=" + std::string(2000, 'e') + "\r\n");
  EXPECT_EQ(ReadEdition(folder), std::string(1022, 'e'));
}

// The signer's name as the build packs it (GBK bytes; "软件" is C8ED BCFE, and a GBK trail byte
// may be ']'), among other sections and keys, or in a UTF-16 file.
TEST(Identity, PublisherWithANonAsciiName) {
  test::TempDir dir;
  std::string folder = dir.path() + "\\";
  const struct {
    const char* text;
    const char* publisher;
  } cases[] = {
      {"[GLOBAL]\r\nPublisher=Lumora \xC8\xED\xBC\xFE\r\n", "Lumora 软件"},
      {"[Other]\nPublisher=no\n[ global ]\n  publisher = \"\xC8\xED\xBC\xFE\" \nPublisher=second\n", "软件"},
      {"[GLOBAL]\r\nPublisher=\xCA\x5D\r\n", "蔧"},  // 0x5D is ']'
      {"[GLOBAL]\r\nEdition=x\r\n", ""},
  };
  for (const auto& c : cases) {
    dir.Write("Edition.ini", c.text);
    EXPECT_EQ(ReadPublisher(folder), c.publisher) << c.text;
  }
  dir.Write("Edition.ini", std::string("\xFF\xFE[\0G\0L\0O\0B\0A\0L\0]\0\r\0\n\0P\0u\0b\0l\0i\0s\0h\0e\0r\0=\0\x6F\x8F\xF6\x4E", 46));
  EXPECT_EQ(ReadPublisher(folder), "软件");
}

TEST(Identity, HardwareAddressAndRelease) {
  const unsigned char address[8] = {0x00, 0x1a, 0x2B, 0xc3, 0xd4, 0xE5, 0xff, 0xee};
  EXPECT_EQ(FormatHardwareAddress(address, 8), "001A2BC3D4E5");
  const unsigned char shortOne[8] = {0xAB, 0xCD, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(FormatHardwareAddress(shortOne, 8), "ABCD00000000") << "the declared length is not consulted";
  EXPECT_EQ(FormatHardwareAddress(nullptr, 0), "");
  EXPECT_EQ(FormatRelease(1, 2, 3, 4), "1.2.3.4");
  EXPECT_EQ(FormatRelease(0x00020000u, 0x000A012Cu), "2.0.10.300");
}

TEST(Identity, RequestUrlsCarryTheValuesUnencoded) {
  ClientIdentity id;
  id.edition = "lumora pro";
  id.mac = "001A2BC3D4E5";
  id.release = "1.2.3.4";
  const std::string base = "http://up.example";
  EXPECT_EQ(AdPaneUrl(base, id, AdBlock::Upper),
            "http://up.example/v2/ad.php?mac=001A2BC3D4E5&edition=lumora pro&release=1.2.3.4&block=1");
  EXPECT_EQ(AdPaneUrl(base, id, AdBlock::Lower).back(), '2');
  EXPECT_EQ(VersionListUrl(base, id), "http://up.example/v2/version.php?mac=001A2BC3D4E5&edition=lumora pro&release=1.2.3.4");
  EXPECT_EQ(ChooserUrl(base, id), "http://up.example/v2/template.php?mac=001A2BC3D4E5&edition=lumora pro&release=1.2.3.4");
  EXPECT_EQ(UpdateManifestUrl(base, id), "http://up.example/v2/update.php?edition=lumora pro&mac=001A2BC3D4E5");
  EXPECT_EQ(MenuManifestUrl(base, ClientIdentity()), "http://up.example/v2/ravelin.php?edition=unknown&mac=");
}

}  // namespace
}  // namespace lumora
