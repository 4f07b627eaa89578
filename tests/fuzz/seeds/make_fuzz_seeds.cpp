// Writes the seed corpus of every fuzz target into OUT/<target>/: small, valid inputs of each kind
// the readers meet, made from the test fixtures so that a run starts where the code is (past the
// ZIP end record, inside the manifest's file entries, inside every picture format) instead of in
// front of it. The output is the same on every run: no times, no randomness.
#include <sys/stat.h>

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <lcms2.h>
#include <webp/encode.h>
#include <zlib.h>

#include "base/wallpaper_protocol.h"
#include "imaging/image.h"
#include "imaging/image_codec.h"
#include "tests/support/icc_profile.h"
#include "tests/support/jpeg_writer.h"
#include "tests/support/picture_fixtures.h"
#include "tests/support/zip_builder.h"

namespace {

using namespace lumora;
using namespace lumora::test;

std::string g_out;

void Write(const std::string& target, const std::string& name, const std::string& bytes) {
  std::string dir = g_out + "/" + target;
  mkdir(g_out.c_str(), 0755);
  mkdir(dir.c_str(), 0755);
  std::string path = dir + "/" + name;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0) {
    std::fprintf(stderr, "make_fuzz_seeds: cannot write %s\n", path.c_str());
    std::exit(1);
  }
}

// ---- ZIP archives ----------------------------------------------------------------------------

void ZipSeeds() {
  const std::string gbkName = "Template/\xD6\xD0\xCE\xC4.txt";  // "中文.txt" in GBK, no UTF-8 flag
  ZipSpec utf8 = File("Template/\xE4\xB8\xAD.ini", "[Template]\r\nName=x\r\n");
  utf8.flags = 0x0800;
  ZipSpec withTimes = File("Template/a/times.txt", std::string(300, 'a') + "tail", true);
  withTimes.utWritten = 1234567890;
  withTimes.utAccessed = 1234567000;
  withTimes.utCreated = 1200000000;
  ZipSpec writtenOnly = File("Template/sub/deep/only-written.bin", "0123456789", false);
  writtenOnly.utWritten = -1;
  ZipSpec unixMade = File("Template/readonly.txt", "ro");
  unixMade.madeBy = 0x0314;  // made on Unix: the mode sits in the high half
  unixMade.external = 0100444u << 16;
  ZipSpec unixFolder = Folder("Template/unixdir/");
  unixFolder.madeBy = 0x0314;
  unixFolder.external = 0040755u << 16;
  // Stored and deflated entries, folder entries (by attribute and by trailing slash), a subfolder
  // ("sub/deep") without its own entry, names in GBK and in UTF-8, and "UT" times.
  Write("fuzz_zip_reader", "template.zip",
        BuildZip({Folder("Template/"), Folder("Template/a/"), File("Template/a/stored.txt", "stored text"),
                  File("Template/a/deflated.txt", std::string(200, 'x') + "deflated", true), withTimes, writtenOnly,
                  File(gbkName, "gbk"), utf8, unixMade, unixFolder}));
  // An update package: one deflated entry with a zero-length file beside it.
  Write("fuzz_zip_reader", "update.zip",
        BuildZip({File("bin\\Lumora.exe", std::string(512, '\x90') + "MZ", true), File("empty.dat", "")}));
  // Entries the reader refuses: encryption, an unknown method, a wrong CRC, damaged data.
  ZipSpec encrypted = File("enc.txt", "secret");
  encrypted.flags = 0x0001;
  ZipSpec bzip = File("bz.txt", "data");
  bzip.method = 12;
  ZipSpec badCrc = File("crc.txt", "data");
  badCrc.crc = 0x12345678;
  ZipSpec damaged = File("damaged.txt", std::string(400, 'q') + "end", true);
  damaged.damageData = true;
  Write("fuzz_zip_reader", "refused.zip", BuildZip({encrypted, bzip, badCrc, damaged, File("../escape.txt", "x")}));
  // ZIP64: extra fields in both headers, the ZIP64 end record and its locator; a Unicode Path
  // field over GBK bytes, and a code page 437 name.
  ZipSpec big = File("Template/big.bin", std::string(700, 'z') + "64", true);
  big.zip64 = true;
  ZipSpec unicodePath = File(gbkName, "up");
  unicodePath.centralExtra = UnicodePathExtra(gbkName, "Template/\xE7\x9B\xB8.txt");
  Write("fuzz_zip_reader", "zip64.zip",
        BuildZip({big, unicodePath, File("Template/Caf\x82.txt", "437")}, nullptr, {true, {}}));
}

// ---- XML documents ---------------------------------------------------------------------------

void ManifestSeeds() {
  // Every element the reader looks at, names in any case, GBK text, entities, CDATA, comments,
  // empty and missing fields, and paths the safety check refuses.
  Write("fuzz_remote_manifest", "full.xml",
        "<?xml version=\"1.0\" encoding=\"gb2312\" standalone=\"yes\"?>\r\n"
        "<!-- update list -->\r\n"
        "<files>\r\n"
        " <file><path>bin\\Lumora.exe</path><version>2.1.0.7</version><desc>\xD6\xD0\xCE\xC4 &amp; more</desc>"
        "<url zip=\"true\">http://update.example/bin/Lumora.zip</url><size>123456</size>"
        "<md5>0123456789abcdef0123456789ABCDEF</md5></file>\r\n"
        " <FILE><Path>Menu/Hollowframe.exe</Path><VERSION>1.0</VERSION><Url ZIP=\"yes\">http://u/h</Url>"
        "<SIZE>77</SIZE></FILE>\r\n"
        " <file><path>Templates\\\xC4\xA3\xB0\xE5\\a.ini</path><version>3</version><desc/><url zip=\"1\">u</url>"
        "<size>0x10</size><md5></md5></file>\r\n"
        " <file><path><![CDATA[Share\\x.txt]]></path><version>1.2.3.4.5</version><url zip=\"no\">&lt;u&gt;</url>"
        "<size>-5</size></file>\r\n"
        " <file><path>..\\escape.txt</path><url>http://u/e</url><size>1</size></file>\r\n"
        " <file><path>C:\\abs.txt</path><url>http://u/a</url><size>1</size></file>\r\n"
        " <file><path>a/.../b</path><version>1</version><url>http://u/d</url><size>&#52;&#x32;</size></file>\r\n"
        " <file><path>nourl</path><size>3</size></file>\r\n"
        " <other><path>skipped</path></other>\r\n"
        "</files>\r\n");
  Write("fuzz_remote_manifest", "small.xml",
        "<files><file><path>a.txt</path><version>1.0</version><url>http://u/a</url><size>1</size></file></files>");
  Write("fuzz_remote_manifest", "bom.xml",
        "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?><files><file><path>\xE4\xB8\xAD.txt</path>"
        "<version>9.9</version><url zip='TRUE'>http://u/z</url><size>5</size></file></files>");
}

void VersionListSeeds() {
  Write("fuzz_version_list", "list.xml",
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
        "<templates>\r\n"
        " <template><id>100</id><version>3</version><name>\xE6\xB5\xB7\xE8\xBE\xB9 &amp; sky</name>"
        "<url>http://templates.example/100.zip</url><size>204800</size></template>\r\n"
        " <template><id>12</id><version>2</version><name/><url>http://t/12.zip</url><size>0</size></template>\r\n"
        " <template><id>7</id><version>1</version><name><![CDATA[seven]]></name><url>http://t/7</url></template>\r\n"
        " <template><id>55</id><version>0</version><url>http://t/55</url></template>\r\n"
        " <template><id>-3</id><version>1</version><url>http://t/neg</url></template>\r\n"
        " <template><id>8</id><version>1</version><url>https://t/8</url></template>\r\n"
        " <!-- comment --><other><id>1</id></other>\r\n"
        "</templates>\r\n"
        "<templates><template><id>200</id><version>1</version><url>http://t/200</url><size>1</size></template>"
        "</templates>\r\n");
  Write("fuzz_version_list", "empty.xml", "<templates/>");
  // The chooser's answer goes through the same target (the ids the user picked).
  Write("fuzz_version_list", "chosen.txt", "100,12,,7,-3,abc,55");
}

// ---- The desktop host's XML: placement files, the photo list, the photo movie's calls --------

void HostXmlSeeds() {
  const char* t = "fuzz_host_xml";
  // A placement file as templates ship it (GBK declaration, GBK comment and attribute text): the
  // first "template" child in any case with all six attributes, a later one that is ignored.
  Write(t, "config_1280.xml",
        "<?xml version=\"1.0\" encoding=\"gb2312\"?>\r\n"
        "<!-- \xC4\xA3\xB0\xE5\xCE\xBB\xD6\xC3 -->\r\n"
        "<config>\r\n"
        " <photo name=\"\xD5\xD5\xC6\xAC\"/>\r\n"
        " <TEMPLATE width=\"400\" height=\"300\" scaleX=\"0.75\" scaleY=\"1\" toRight=\"10\" toBottom=\"40\" />\r\n"
        " <template width=\"1\" />\r\n"
        "</config>\r\n");
  // Empty, missing and odd values: an empty width keeps the default, numbers with signs, blanks and
  // units, scales in exponent form, infinite and not-a-number, values far outside any screen.
  Write(t, "config_1024.xml",
        "<config><Template width=\"\" height=' +300px' scaleX=\"1e300\" scaleY=\"nan\" toRight=\"-2147483649\""
        " toBottom=\"99999999999\"/></config>");
  Write(t, "config-scales.xml",
        "<?xml version='1.0'?><c><template width=\"2000000000\" height=\"-7\" scaleX=\"-inf\" scaleY=\"0x1p3\""
        " toRight=\"\" toBottom=\"\t12\"/></c>");
  // No template element among the children (only deeper down), and an empty root.
  Write(t, "config-none.xml", "<a><photo width=\"1\"/><b><template/></b></a>");
  Write(t, "config-empty.xml", "<config />");
  // The photo list: names kept, and names left out because they climb, name a drive or a stream,
  // start with a separator, end in a dot or a blank or name a device; a pic without a name and an
  // element of another name.
  Write(t, "list.xml",
        "\xEF\xBB\xBF<?xml version='1.0' encoding='UTF-8'?>\r\n<photo>\r\n"
        "\t<pic file_url=\"0.jpg\" title=\"a &amp; b\" jpg_width=\"600\" jpg_height=\"450\" />\r\n"
        "\t<pic file_url=\"sub\\\xE6\xB5\xB7.jpg\" />\r\n"
        "\t<pic file_url=\"sub/deeper/2.jpg\" />\r\n"
        "\t<pic file_url=\"..\\..\\secret.jpg\" />\r\n"
        "\t<pic file_url=\"C:\\x.jpg\" />\r\n"
        "\t<pic file_url=\"a.jpg:stream\" />\r\n"
        "\t<pic file_url=\"\\lead.jpg\" />\r\n"
        "\t<pic file_url=\"/lead.jpg\" />\r\n"
        "\t<pic file_url=\"dot.jpg.\" />\r\n"
        "\t<pic file_url=\"blank.jpg \" />\r\n"
        "\t<pic file_url=\"dir./x.jpg\" />\r\n"
        "\t<pic file_url=\"CON.jpg\" />\r\n"
        "\t<pic file_url=\"lpt9\" />\r\n"
        "\t<pic file_url=\"com\xC2\xB9.jpg\" />\r\n"
        "\t<pic file_url=\"conout$.txt\" />\r\n"
        "\t<pic file_url=\"a//b.jpg\" />\r\n"
        "\t<pic file_url=\"\" />\r\n"
        "\t<pic title=\"none\" />\r\n"
        "\t<other file_url=\"9.jpg\" />\r\n"
        "\t<pic file_url=\"1.jpg\" />\r\n"
        "</photo>\r\n");
  // A list written in GBK with entities, character references, CDATA, a comment and a declaration.
  Write(t, "list-gbk.xml",
        "<?xml version=\"1.0\" encoding=\"gb2312\" standalone=\"yes\"?>\r\n"
        "<!DOCTYPE photo>\r\n"
        "<photo><!-- \xD5\xD5\xC6\xAC -->"
        "<pic file_url=\"\xD5\xD5\xC6\xAC\\\xBA\xA3.jpg\" title=\"&lt;&gt;&quot;&apos;&#20013;&#x4E2D;\"/>"
        "<pic file_url='aux'><![CDATA[text]]>t</pic></photo>");
  // The photo movie's calls: full-screen on and off, in any case, with no or an empty argument, other
  // names, and the requests the host itself sends.
  Write(t, "call-full.xml",
        "<invoke name=\"onFlashFull\" returntype=\"xml\"><arguments><string>TRUE</string></arguments></invoke>");
  Write(t, "call-true.xml", "<invoke name=\"onFlashFull\" returntype=\"xml\"><arguments><true/></arguments></invoke>");
  Write(t, "call-false.xml", "<invoke name=\"onFlashFull\"><arguments><string>false</string></arguments></invoke>");
  Write(t, "call-empty.xml", "<invoke name=\"onFlashFull\"><arguments><string></string></arguments></invoke>");
  Write(t, "call-noarg.xml", "<invoke name=\"onFlashFull\"><arguments></arguments></invoke>");
  Write(t, "call-bare.xml", "<invoke name=\"onFlashFull\"/>");
  Write(t, "call-other.xml", "<invoke name=\"onflashfull\"><arguments><string>true</string></arguments></invoke>");
  Write(t, "invoke-run.xml",
        "<invoke name=\"run\" returntype=\"xml\">\t\t\t\t\t\t\t   <arguments></arguments>\t\t\t\t\t\t\t   </invoke>");
  Write(t, "invoke-set.xml",
        "<invoke name=\"openShortcut\" returntype=\"xml\">\t\t\t\t\t\t   <arguments><number>1</number></arguments>"
        "\t\t\t\t\t\t   </invoke>");
  Write(t, "invoke-file.xml",
        "<invoke name=\"excuteMenu2\" returntype=\"xml\"><arguments><string>&lt;s&gt;&lt;code source=&quot;"
        "\xD7\xC0\xC3\xE6.html&quot;/&gt;&#x0D;&#x0A;&lt;/s&gt;</string></arguments></invoke>");
  Write(t, "invoke-noname.xml", "<invoke><arguments/></invoke>");
}

// ---- The mini browser's command line, address resolution and page text ----------------------

// current and address as the target splits them: the first half of the input is the page the
// address is resolved against. The shorter one is padded (a fragment, or a query) to make halves.
std::string Halves(std::string current, std::string address) {
  if (current.size() < address.size()) {
    current += current.find('#') == std::string::npos ? "#" : "";
    current.resize(address.size(), 'f');
  } else if (address.size() < current.size()) {
    address += "?";
    address.resize(current.size(), 'q');
  }
  return current + address;
}

std::string Utf16Le(const std::u16string& s, bool bom) {
  std::string out = bom ? std::string("\xFF\xFE") : std::string();
  for (char16_t c : s) {
    out += static_cast<char>(c & 0xFF);
    out += static_cast<char>(c >> 8);
  }
  return out;
}

void WidgetCommandLineSeeds() {
  const char* t = "fuzz_widget_command_line";
  // Command lines: five and six fields, a quoted own path, a quoted mask with a blank, a width
  // with a unit, the largest side, a downloaded mask, GBK in the address and in the mask.
  Write(t, "open.txt", "P.exe http://a/ 300 200 1");
  Write(t, "open-mask.txt", "P.exe http://a/ 300 200 0 mask.gif");
  Write(t, "open-quoted.txt",
        "\"C:\\Program Files\\L\\Menu\\Pocketlens.exe\" http://a.com/my%20page.html 300px 8192 1 "
        "\"C:\\My Masks\\m.gif\"");
  Write(t, "open-gbk.txt",
        "C:\\PROGRA~1\\L\\Menu\\POCKET~1.EXE file:///C:/\xD7\xC0\xC3\xE6.html 120 +90 1 "
        "http://a.com/\xC3\xC9\xB0\xE5.gif");
  Write(t, "open-full.txt", "P.exe Menu\\lumoraTemp.html 1024 768 yes ");
  // A quoted address with blanks, as older launchers sent an inline page.
  Write(t, "open-quoted-address.txt", "P.exe \"C:\\Program Files\\L\\Menu\\lumoraTemp.html\" 300 200 1");
  // Sides after control blanks, and one far beyond any screen.
  Write(t, "open-numbers.txt", "P.exe http://a/ \t\r\n\v\f300 -99999999999 1");
  // What the parser refuses: a seventh field, four fields, a side out of range, an empty address,
  // an unclosed quote, a quoted path without a blank after it.
  Write(t, "refused-seven.txt", "P.exe http://a/ 300 200 1 \"a b\" c");
  Write(t, "refused-four.txt", "P.exe http://a/ 300 200");
  Write(t, "refused-side.txt", "P.exe http://a/ 8193 -5 1");
  Write(t, "refused-empty.txt", "P.exe  http://a/ 300 200 1");
  Write(t, "refused-quote.txt", "\"C:\\P.exe http://a/ 300 200 1");
  Write(t, "refused-close.txt", "\"C:\\P.exe\"http://a/ 300 200 1");
  // Address resolution: a scheme, a path from the site, a folder, a query and a fragment, no site.
  Write(t, "resolve-folder.txt", Halves("http://a.com/dir/page.html", "sub/x.html"));
  Write(t, "resolve-site.txt", Halves("https://a.com/dir/page.html", "/top.html"));
  Write(t, "resolve-scheme.txt", Halves("http://a.com/d/p.php?u=a/b", "HTTP://b.com/x"));
  Write(t, "resolve-query.txt", Halves("http://a.com?q=1/2", "x.html"));
  Write(t, "resolve-bare.txt", Halves("http://a.com", "y.html"));
  Write(t, "resolve-file.txt", Halves("file:///C:/Menu/lumoraTemp.html", "next.html"));
  Write(t, "resolve-blank.txt", Halves("about:blank", "/x.html"));
  Write(t, "resolve-written.txt", Halves("C:\\Menu\\pages/written.html", "x1+-.y://z"));
  // Page text: UTF-16 with a mark (a pair beyond the plane, a lone half, an odd last byte), UTF-16
  // that starts with <html without one, and ANSI pages in GBK, one with a broken character.
  Write(t, "page-utf16.html",
        Utf16Le(u"<html><body>\u00E9\u6D77\U0001F600 \xD800x\xDC00</body></html>\xDBFF", true) + "z");
  Write(t, "page-utf16-nomark.html", Utf16Le(u"<hTmL><p>\u4E2D\u6587</p></HTML>", false));
  Write(t, "page-utf16-other.html", Utf16Le(u"<body>not html</body>", false));
  Write(t, "page-gbk.html", "<html><body>\xD6\xD0\xCE\xC4 \xC4\xA3\xB0\xE5</body></html>");
  Write(t, "page-gbk-broken.html", "<p>\xD6\xD0\x81\x20\xFF\xCE</p>\x81");
}

// ---- The launcher's command line and shortcut files ------------------------------------------

void ShortcutSeeds() {
  const char* t = "fuzz_shortcut";
  // Command lines: a quoted program path, an unquoted one, tabs, trailing blanks, the identifier
  // glued to the quote, negative and out-of-range identifiers, no identifier.
  Write(t, "cmd-quoted.txt", "\"C:\\a b\\Shortcut.exe\" 12  ");
  Write(t, "cmd-glued.txt", "\"C:\\a b\\Shortcut.exe\"2147483647");
  Write(t, "cmd-plain.txt", "C:\\x\\Shortcut.exe\t-2147483648");
  Write(t, "cmd-range.txt", "C:\\x\\Shortcut.exe x 2147483648");
  Write(t, "cmd-long.txt", "C:\\x\\Shortcut.exe -12345678901");
  Write(t, "cmd-none.txt", "C:\\x\\Shortcut.exe   ");
  Write(t, "cmd-unclosed.txt", "\"unclosed 12");
  Write(t, "cmd-path.txt", "C:\\a b\\Shortcut.exe");
  // The host's own argument: the identifier alone, at and past the ends of the range.
  Write(t, "id-max.txt", "2147483647");
  Write(t, "id-low.txt", "-2147483649");
  // A widget shortcut: inline pages in any case of "code" (lines kept with their blanks, LF and
  // CR LF, GBK text), an addressed page, sizes, an empty code, an element of another name.
  Write(t, "widgets.xml",
        "<?xml version=\"1.0\" encoding=\"gb2312\"?>\r\n"
        "<shortcut id=\"12\" name=\"\xD7\xC0\xC3\xE6\">\r\n"
        " <CODE width=\"120\" height=\"90\">&lt;html&gt;\n  // \xD6\xD0\xCE\xC4\r\n  x = 'a' &amp; \"b\";\n</CODE>\r\n"
        " <other/>\r\n"
        " <code source=\"http://a.com/\xD7\xC0\xC3\xE6.html\" width=\"300px\" height=\"-2\"/>\r\n"
        " <Code source=\"\">  <![CDATA[<b>cdata</b>]]>\n\t\x01&#x41;&#9;</Code>\r\n"
        " <code/>\r\n"
        " <code source=\"\"></code>\r\n"
        " <code width=\"x\">third</code>\r\n"
        "</shortcut>\r\n");
  Write(t, "addressed.xml", "<s><code source=\"a.html\" width=\"400\" height=\"300\"/></s>");
  Write(t, "sizes.xml",
        "<s><code source=\"b.html\" width=\" \t\r\n\v\f-99999999999\" height=\"+2147483648\"/></s>");
  // Menu shortcuts (a negative id) and ids that are not: zero, empty, text.
  Write(t, "menu.xml", "<m id=\"-3\" name=\"\xB2\xCB\xB5\xA5\"/>");
  Write(t, "menu-zero.xml", "<m id=\"0\"><code source=\"x\"/></m>");
  Write(t, "menu-empty.xml", "<m id=\"\"><code source=\"x\"/></m>");
  // What the launcher refuses: no root, a declaration only, no code to show.
  Write(t, "bad-config.xml", "<?xml version=\"1.0\"?>");
  Write(t, "bad-type.xml", "<s><a/></s>");
  Write(t, "bad-xml.txt", "not xml <");
}

// ---- Pictures --------------------------------------------------------------------------------

struct JpegKind {
  const char* name;
  J_COLOR_SPACE in;
  int components;
  int hsamp, vsamp;  // of the first component
  bool progressive, arithmetic;
  int restart;
};

std::string Jpeg(const JpegKind& k, int w, int h) {
  test::JpegWriteOptions o;
  o.components = k.components;
  o.quality = 80;
  o.lumaH = k.hsamp;
  o.lumaV = k.vsamp;
  o.progressive = k.progressive;
  o.arithmetic = k.arithmetic;
  o.restart = k.restart;
  test::JpegRowWriter jpeg(w, h, o);
  Image src = Pattern(w, h, k.components == 1 ? 1 : 3, 7);
  std::vector<uint8_t> row(static_cast<size_t>(w) * k.components);
  for (int y = 0; y < h; ++y) {
    const uint8_t* p = src.Row(y);
    for (int x = 0; x < w; ++x) {
      for (int i = 0; i < k.components; ++i) row[x * k.components + i] = p[x * src.channels() + i % src.channels()];
    }
    jpeg.Row(row.data());
  }
  return jpeg.Finish();
}

std::string PngStart(uint32_t w, uint32_t h, int colorType, int depth, int interlace) {
  std::string png = "\x89PNG\r\n\x1a\n", ihdr;
  PutBe32(ihdr, w);
  PutBe32(ihdr, h);
  ihdr += static_cast<char>(depth);
  ihdr += static_cast<char>(colorType);
  ihdr += std::string(2, '\0');
  ihdr += static_cast<char>(interlace);
  PngChunk(png, "IHDR", ihdr);
  return png;
}

std::string PngEnd(std::string png, const std::string& raw) {
  std::vector<Bytef> z(compressBound(static_cast<uLong>(raw.size())));
  uLongf zlen = static_cast<uLongf>(z.size());
  compress2(z.data(), &zlen, reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()), 9);
  // Two IDAT chunks: the data may be split anywhere.
  std::string all(reinterpret_cast<char*>(z.data()), zlen);
  PngChunk(png, "IDAT", all.substr(0, all.size() / 2));
  PngChunk(png, "IDAT", all.substr(all.size() / 2));
  PngChunk(png, "IEND", "");
  return png;
}

// Raw rows of samples, each row with its own filter type (0..4 in turn).
std::string Filtered(const std::vector<std::string>& rows) {
  std::string raw;
  int f = 0;
  for (const std::string& r : rows) {
    raw += static_cast<char>(f);
    // Filters are applied to zeros of the previous row on the first; the decoder only needs
    // well-formed bytes, the exact picture does not matter for a seed.
    raw += r;
    f = (f + 1) % 5;
  }
  return raw;
}

std::string Samples(uint32_t w, uint32_t h, int bytesPerPixel, uint32_t seed) {
  Image p = Pattern(static_cast<int>(w * bytesPerPixel), static_cast<int>(h), 1, seed);
  return std::string(reinterpret_cast<const char*>(p.Row(0)), p.Stride() * p.height());
}

std::vector<std::string> Rows(const std::string& samples, uint32_t h) {
  std::vector<std::string> rows;
  size_t stride = samples.size() / h;
  for (uint32_t y = 0; y < h; ++y) rows.push_back(samples.substr(y * stride, stride));
  return rows;
}

void PngSeeds() {
  const char* t = "image_decode_fuzz";
  {  // palette with transparency, 4 bits per index
    std::string png = PngStart(9, 7, 3, 4, 0);
    std::string plte;
    for (int i = 0; i < 16; ++i) plte += std::string{static_cast<char>(i * 16), static_cast<char>(255 - i * 16), static_cast<char>(i * 5)};
    PngChunk(png, "PLTE", plte);
    PngChunk(png, "tRNS", std::string("\x00\x80\xFF", 3));
    Write(t, "palette.png", PngEnd(png, Filtered(Rows(Samples(5, 7, 1, 3), 7))));
  }
  // 16-bit RGB, RGBA, grey + alpha, 1-bit grey.
  Write(t, "rgb16.png", PngEnd(PngStart(6, 5, 2, 16, 0), Filtered(Rows(Samples(6, 5, 6, 4), 5))));
  Write(t, "rgba.png", PngEnd(PngStart(7, 6, 6, 8, 0), Filtered(Rows(Samples(7, 6, 4, 5), 6))));
  Write(t, "grey-alpha16.png", PngEnd(PngStart(5, 4, 4, 16, 0), Filtered(Rows(Samples(5, 4, 4, 6), 4))));
  Write(t, "grey1.png", PngEnd(PngStart(16, 3, 0, 1, 0), Filtered(Rows(Samples(2, 3, 1, 7), 3))));
  // Interlaced RGB: seven passes over an 8 × 8 picture, each pass's rows filtered.
  {
    static const int kStart[7][2] = {{0, 0}, {4, 0}, {0, 4}, {2, 0}, {0, 2}, {1, 0}, {0, 1}};
    static const int kStep[7][2] = {{8, 8}, {8, 8}, {4, 8}, {4, 4}, {2, 4}, {2, 2}, {1, 2}};
    Image src = Pattern(8, 8, 3, 9);
    std::string raw;
    for (int p = 0; p < 7; ++p) {
      for (int y = kStart[p][1]; y < 8; y += kStep[p][1]) {
        raw += static_cast<char>(p % 5);
        for (int x = kStart[p][0]; x < 8; x += kStep[p][0]) raw.append(reinterpret_cast<const char*>(src.Row(y) + x * 3), 3);
      }
    }
    Write(t, "interlaced.png", PngEnd(PngStart(8, 8, 2, 8, 1), raw));
  }
}

// GIF image data without compression: the codes stay 3 bits wide because a clear code follows
// every second pixel, before the decoder's table could grow.
std::string GifPixels(const std::vector<uint8_t>& indices) {
  std::string out;
  uint32_t acc = 0;
  int bits = 0;
  auto put = [&](uint32_t code) {
    acc |= code << bits;
    bits += 3;
    while (bits >= 8) {
      out += static_cast<char>(acc & 0xFF);
      acc >>= 8;
      bits -= 8;
    }
  };
  for (size_t i = 0; i < indices.size(); ++i) {
    if (i % 2 == 0) put(4);  // clear
    put(indices[i] & 3);
  }
  put(5);  // end of information
  if (bits) out += static_cast<char>(acc & 0xFF);
  std::string blocks(1, '\x02');  // minimum code size
  for (size_t at = 0; at < out.size(); at += 255) {
    std::string part = out.substr(at, 255);
    blocks += static_cast<char>(part.size());
    blocks += part;
  }
  return blocks + '\0';
}

std::string Le16s(uint16_t v) { return Le16(v); }

void GifSeeds() {
  const char* t = "image_decode_fuzz";
  const std::string palette("\x00\x00\x00\xFF\x00\x00\x00\xFF\x00\x00\x00\xFF", 12);
  std::vector<uint8_t> idx;
  for (int i = 0; i < 6 * 5; ++i) idx.push_back(static_cast<uint8_t>((i * 7 + i / 6) & 3));
  // Global palette, a looping extension, a control extension with transparency, two frames.
  std::string gif = "GIF89a" + Le16s(6) + Le16s(5) + "\x81\x00\x00" + palette;
  gif += std::string("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
  gif += std::string("\x21\xF9\x04\x09\x0A\x00\x02\x00", 8);
  gif += "\x2C" + Le16s(0) + Le16s(0) + Le16s(6) + Le16s(5) + std::string(1, '\0') + GifPixels(idx);
  gif += std::string("\x21\xF9\x04\x04\x0A\x00\x00\x00", 8);
  gif += "\x2C" + Le16s(1) + Le16s(1) + Le16s(2) + Le16s(2) + std::string(1, '\0') + GifPixels({1, 2, 3, 0});
  Write(t, "frames.gif", gif + ";");
  // No global palette: a local one and interlaced rows.
  std::string local = "GIF87a" + Le16s(6) + Le16s(5) + std::string("\x00\x00\x00", 3);
  local += "\x2C" + Le16s(0) + Le16s(0) + Le16s(6) + Le16s(5) + "\xC1" + palette + GifPixels(idx);
  Write(t, "local-interlaced.gif", local + ";");
}

void BmpSeeds() {
  const char* t = "image_decode_fuzz";
  std::string bmp;
  EncodeBmp(Pattern(7, 5, 3, 11), bmp);  // 24 bits, bottom-up, rows padded
  Write(t, "rgb24.bmp", bmp);
  // 8-bit palette, top-down (negative height), 16 palette entries.
  const int w = 5, h = 4, stride = 8;
  std::string pal8 = "BM" + Le32(14 + 40 + 64 + stride * h) + Le32(0) + Le32(14 + 40 + 64);
  pal8 += Le32(40) + Le32(w) + Le32(static_cast<uint32_t>(-h)) + Le16(1) + Le16(8) + Le32(0) + Le32(stride * h) +
          Le32(2835) + Le32(2835) + Le32(16) + Le32(0);
  for (int i = 0; i < 16; ++i) pal8 += std::string{static_cast<char>(i * 15), static_cast<char>(i * 7), static_cast<char>(255 - i), '\0'};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < stride; ++x) pal8 += static_cast<char>((x + y * 3) & 15);
  Write(t, "pal8-topdown.bmp", pal8);
  // 32 bits with channel masks.
  std::string bf = "BM" + Le32(14 + 40 + 12 + 4 * 3 * 2) + Le32(0) + Le32(14 + 40 + 12);
  bf += Le32(40) + Le32(3) + Le32(2) + Le16(1) + Le16(32) + Le32(3) + Le32(4 * 3 * 2) + Le32(0) + Le32(0) + Le32(0) +
        Le32(0) + Le32(0x00FF0000) + Le32(0x0000FF00) + Le32(0x000000FF);
  Image px = Pattern(12, 2, 1, 13);
  bf.append(reinterpret_cast<const char*>(px.Row(0)), 24);
  Write(t, "bitfields32.bmp", bf);
}

// ---- Orientation, colour profiles, WebP, HEIF containers ----

// A small matrix-shaper profile (Display P3 primaries, gamma 2.2), as phones embed.
std::string SeedProfile() { return test::RgbProfile(test::kP3Primaries, 2.2); }

std::string Riff(const char* id, const std::string& body) {
  return std::string(id, 4) + Le32(static_cast<uint32_t>(body.size())) + body + (body.size() % 2 ? std::string(1, '\0') : "");
}

void LookSeeds() {
  const char* t = "image_decode_fuzz";
  const std::string icc = SeedProfile();
  const JpegKind baseline{"", JCS_RGB, 3, 2, 2, false, false, 0};
  // JPEG: EXIF orientation in both byte orders, the profile in one APP2 segment and in two.
  Write(t, "exif6-ii.jpg", WithOrientation(Jpeg(baseline, 17, 11), OrientationTiff(6)));
  Write(t, "exif7-mm-icc.jpg", WithProfile(WithOrientation(Jpeg(baseline, 17, 11), OrientationTiff(7, true)), icc));
  Write(t, "icc-two-parts.jpg", WithProfile(Jpeg(baseline, 17, 11), icc, icc.size() / 2 + 1));
  // PNG: eXIf and iCCP chunks.
  std::string png = PngEnd(PngStart(6, 5, 2, 8, 0), Filtered(Rows(Samples(6, 5, 3, 4), 5)));
  Write(t, "exif5-icc.png", WithProfile(WithOrientation(png, OrientationTiff(5)), icc));
  // WebP: lossless with alpha, lossy, and the extended container with ICCP and EXIF chunks.
  Image src = Pattern(9, 7, 3, 21);
  std::vector<uint8_t> rgba;
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 9; ++x) {
      const uint8_t* p = src.Row(y) + x * 3;
      rgba.insert(rgba.end(), {p[0], p[1], p[2], static_cast<uint8_t>(x * 28)});
    }
  auto take = [](uint8_t* out, size_t n) {
    std::string file(reinterpret_cast<char*>(out), n);
    WebPFree(out);
    return file;
  };
  uint8_t* out = nullptr;
  size_t n = WebPEncodeLosslessRGBA(rgba.data(), 9, 7, 36, &out);
  const std::string lossless = take(out, n);
  n = WebPEncodeRGB(src.Row(0), 9, 7, 27, 80, &out);
  const std::string lossy = take(out, n);
  Write(t, "lossless-alpha.webp", lossless);
  Write(t, "lossy.webp", lossy);
  std::string vp8x(10, '\0');
  vp8x[0] = 0x28;  // ICC profile and EXIF present
  vp8x[4] = 8;     // canvas 9 × 7, stored less one
  vp8x[7] = 6;
  const std::string body = "WEBP" + Riff("VP8X", vp8x) + Riff("ICCP", icc) + lossy.substr(12) +
                           Riff("EXIF", OrientationTiff(8));
  Write(t, "extended.webp", "RIFF" + Le32(static_cast<uint32_t>(body.size())) + body);
  // A HEIF container's start (the system codec reads the rest on Windows).
  Write(t, "heic-ftyp.heic", Le32(0x18000000) + std::string("ftypheic\0\0\0\0mif1heic", 20) + std::string(16, '\0'));
}

void PictureSeeds() {
  const char* t = "image_decode_fuzz";
  LookSeeds();
  const JpegKind kinds[] = {
      {"baseline-420.jpg", JCS_RGB, 3, 2, 2, false, false, 0},
      {"baseline-444.jpg", JCS_RGB, 3, 1, 1, false, false, 0},
      {"baseline-422-restart.jpg", JCS_RGB, 3, 2, 1, false, false, 1},
      {"progressive.jpg", JCS_RGB, 3, 2, 2, true, false, 0},
      {"grey.jpg", JCS_GRAYSCALE, 1, 1, 1, false, false, 0},
      {"cmyk.jpg", JCS_CMYK, 4, 1, 1, false, false, 0},
      {"arithmetic.jpg", JCS_RGB, 3, 2, 2, false, true, 0},
  };
  for (const JpegKind& k : kinds) Write(t, k.name, Jpeg(k, 17, 11));
  PngSeeds();
  GifSeeds();
  BmpSeeds();
}

}  // namespace

// ---- The XML depth and attribute walk ----------------------------------------------------------

void XmlShapeSeeds() {
  const char* t = "fuzz_xml_shape";
  // Nesting and attributes right at the target's small limits, in each form the walk must read as
  // TinyXML does: declarations naming UTF-8, another encoding or none, a byte-order mark, comments,
  // CDATA, unknown markup, quoted values holding ">" and "/>", bare values, empty elements, multi-byte
  // text next to markup and the white space TinyXML skips in UTF-8.
  Write(t, "nested.xml", "<a x=\"1\" y='2' z=3><b><c/><c><d>t</d></c></b></a>");
  Write(t, "utf8.xml",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a><b>\xE4\xB8\xAD</b><b k=\"\xE6\x96\x87>/>\"><c/></b></a>");
  Write(t, "gbk.xml", "<?xml version=\"1.0\" encoding=\"gb2312\" standalone=\"yes\"?><a><b>\xD6\xD0</b></a>");
  Write(t, "nodecl.xml", "<?xml version='1.0'?><!-- <a><a> --><a><![CDATA[<b><b>]]><!DOCTYPE x><b></b ></a>");
  Write(t, "bom.xml", "\xEF\xBB\xBF<a \xEF\xBB\xBF x = \"1\" ><b>\xEF\xBF\xBE<c/></b></a>");
  Write(t, "mixed.xml", "<a><? pi ?><1><b>&#x4e2d;&lt;</b></a><?xml encoding=\"utf8\"?><a><b/></a>");
}

// ---- The screensaver's switches and its registry value ----------------------------------------

void SaverCommandSeeds() {
  const char* t = "fuzz_saver_command";
  // Every mode, a quoted path with blanks, separators before a handle, a handle of 64 bits and one
  // beyond, no handle, the foreground owner, an unknown switch.
  Write(t, "run.txt", "\"C:\\Program Files\\Lumora\\Nightveil.scr\" /s");
  Write(t, "run-bare.txt", "Nightveil.scr -Sxyz");
  Write(t, "preview.txt", "Nightveil.scr /p 65552");
  Write(t, "preview-colon.txt", "Nightveil.scr /P::18446744073709551615");
  Write(t, "preview-over.txt", "Nightveil.scr /l 18446744073709551616");
  Write(t, "configure.txt", "Nightveil.scr /c:42");
  Write(t, "configure-foreground.txt", "Nightveil.scr /c ");
  Write(t, "configure-none.txt", "Nightveil.scr");
  Write(t, "password.txt", "Nightveil.scr /a 7");
  Write(t, "unknown.txt", "\"Nightveil.scr\"/x");
  // The registry value as UTF-16: a drive path in Chinese with its zero, a network path.
  Write(t, "value-drive.bin", Utf16Le(u"C:\\\u7A0B\u5E8F\\Screensaver\\0A1B2C3D.html", false) + std::string(2, '\0'));
  Write(t, "value-unc.bin", Utf16Le(u"\\\\server\\share\\a.html", false));
}

// ---- The web clip widget: its command line and the "Info" value of its clip files ------------

std::string InfoDigits(std::vector<uint8_t> bytes, int checksumDelta = 0) {
  unsigned sum = 0;
  std::string out;
  char b[3];
  for (uint8_t x : bytes) {
    std::snprintf(b, sizeof b, "%02X", x);
    out += b;
    sum += x;
  }
  std::snprintf(b, sizeof b, "%02X", (sum + checksumDelta) & 0xFF);
  return out + b;
}

std::vector<uint8_t> RecordOf(std::vector<int32_t> fields, uint8_t present) {
  std::vector<uint8_t> bytes;
  for (int32_t f : fields)
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(f) >> (8 * i)));
  bytes.push_back(present);
  bytes.insert(bytes.end(), 3, 0);
  return bytes;
}

void TesselSeeds() {
  const char* info = "fuzz_clip_info";
  // A clip as the widget writes it, one wider than the page area near the end of a long page, one
  // at the largest values, a record without a clip, lower-case digits, and what is refused: a bad
  // checksum, padding set, a zero size, a negative position, a digit short.
  const std::string clip = InfoDigits(RecordOf({50, 900, 1200, 2000, 1024, 600, 50, 900, 300, 200, 40, 60}, 1));
  Write(info, "clip.txt", clip);
  Write(info, "wide.txt", InfoDigits(RecordOf({0, 1400, 800, 2000, 1024, 600, 10, 1800, 1200, 700, -1700, 5}, 1)));
  Write(info, "extreme.txt", InfoDigits(RecordOf({-1, -1, INT32_MIN, INT32_MAX, INT32_MAX, INT32_MIN, INT32_MAX - 1200,
                                                  INT32_MAX - 700, 1200, 700, INT32_MIN, INT32_MAX}, 1)));
  Write(info, "absent.txt", InfoDigits(RecordOf({0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0}, 0)));
  std::string lower = clip;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  Write(info, "lower.txt", lower);
  Write(info, "refused-checksum.txt", InfoDigits(RecordOf({0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0}, 1), 1));
  std::vector<uint8_t> padded = RecordOf({0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0}, 1);
  padded[50] = 1;
  Write(info, "refused-padding.txt", InfoDigits(padded));
  Write(info, "refused-size.txt", InfoDigits(RecordOf({0, 0, 0, 0, 0, 0, 5, 5, 0, 1, 0, 0}, 1)));
  Write(info, "refused-position.txt", InfoDigits(RecordOf({0, 0, 0, 0, 0, 0, -5, 5, 9, 1, 0, 0}, 1)));
  Write(info, "refused-short.txt", clip.substr(1));

  const char* cmd = "fuzz_tessel_command_line";
  Write(cmd, "plain.txt", "Tessel.exe http://a.com/page.html");
  Write(cmd, "suffix.txt", "\"C:\\Program Files\\L\\Menu\\Tessel.exe\" https://a.com/?q=1 two words ");
  Write(cmd, "glued.txt", "\"C:\\a b\\Tessel.exe\"http://a/ s");
  Write(cmd, "tabs.txt", "Tessel.exe\t \thttp://a.com/\xD6\xD0\xCE\xC4 \xC4\xA3");
  Write(cmd, "refused-empty.txt", "Tessel.exe   ");
  Write(cmd, "refused-quote.txt", "\"C:\\a b\\Tessel.exe http://a/");
}

// ---- the user's background record ------------------------------------------------------------

void BackgroundSeeds() {
  const char t[] = "fuzz_background_record";
  wallpaper::Background full;
  full.perMonitor = true;
  full.pictures = {{"\\\\?\\DISPLAY#A#1", "D:\\相册\\海.jpg", true}, {"\\\\?\\DISPLAY#B#2", "C:\\Lumora\\UserWallpaper.jpg", false}};
  full.position = wallpaper::Position::Fill;
  full.colour = 0x203040;
  full.slideshow = {true, {"D:\\相册"}, 1, 600000};
  full.style = "10";
  full.tile = "0";
  full.unrestorable = true;
  Write(t, "full.ini", wallpaper::BackgroundText(full));
  wallpaper::Background one;
  one.pictures = {{"", "C:\\Lumora\\Wallpaper\\background.bmp", true}};
  one.style = "2";
  Write(t, "profile.ini", wallpaper::BackgroundText(one));
  Write(t, "odd.ini", "\xEF\xBB\xBF[Background]\nPosition=9\nColour=x\nPicture=1||\nPicture=bad\nSlideshowItem=\n");
}

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_fuzz_seeds OUT\n");
    return 2;
  }
  g_out = argv[1];
  ZipSeeds();
  ManifestSeeds();
  VersionListSeeds();
  HostXmlSeeds();
  WidgetCommandLineSeeds();
  SaverCommandSeeds();
  ShortcutSeeds();
  TesselSeeds();
  XmlShapeSeeds();
  PictureSeeds();
  BackgroundSeeds();
  return 0;
}
