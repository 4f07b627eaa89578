// Shortcut.exe under Wine, in an install folder with a blank in its path: the mini browser and the
// host are recording stand-ins, and a running host is a window of this test with the host's
// identity under a shell window of its own.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <thread>

#include "base/files.h"
#include "base/paths.h"
#include "base/protocol.h"
#include "base/win/shell_windows.h"
#include "base/win/wstr.h"
#include "tests/support/temp_dir.h"
#include "tests/wine/harness.h"
#include "tests/wine/ui_driver.h"

namespace lumora::test {
namespace {

using namespace std::chrono;

// "Progman" with its view and, inside it, a window marked as the host that notes the shortcut
// messages it receives.
class FakeHost {
 public:
  FakeHost() {
    thread_ = std::thread([this] {
      WNDCLASSW wc{};
      wc.lpfnWndProc = DefWindowProcW;
      wc.lpszClassName = protocol::kShellClass;
      RegisterClassW(&wc);
      wc.lpszClassName = protocol::kShellViewClass;
      RegisterClassW(&wc);
      HWND shell = CreateWindowExW(WS_EX_TOOLWINDOW, protocol::kShellClass, protocol::kShellTitle, WS_POPUP, 0, 0,
                                   10, 10, nullptr, nullptr, nullptr, nullptr);
      HWND view = CreateWindowExW(0, protocol::kShellViewClass, L"", WS_CHILD, 0, 0, 10, 10, shell, nullptr,
                                  nullptr, nullptr);
      HWND host = CreateWindowExW(0, L"STATIC", L"host", WS_CHILD, 0, 0, 5, 5, view, nullptr, nullptr, nullptr);
      win::SetIdentity(host, protocol::kPropHost);
      threadId_ = GetCurrentThreadId();
      hwnd_ = host;
      MSG msg;
      while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (msg.hwnd == host && msg.message == protocol::WM_SHORTCUT_OPEN) {
          lParam_ = static_cast<long long>(msg.lParam);
          ++count_;
        }
        DispatchMessageW(&msg);
      }
      DestroyWindow(shell);
    });
    WaitFor([&] { return hwnd_ != nullptr; });
  }
  ~FakeHost() {
    PostThreadMessageW(threadId_, WM_QUIT, 0, 0);
    thread_.join();
  }
  int count() const { return count_; }
  long long lParam() const { return lParam_; }

 private:
  std::atomic<HWND> hwnd_{nullptr};
  std::atomic<DWORD> threadId_{0};
  std::atomic<int> count_{0};
  std::atomic<long long> lParam_{0};
  std::thread thread_;
};

// Command-line words as a program splits them (quotes group, and are dropped).
std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> out;
  std::string word;
  bool quoted = false, any = false;
  for (char c : line) {
    if (c == '"') quoted = !quoted, any = true;
    else if (c == ' ' && !quoted) {
      if (any || !word.empty()) out.push_back(word);
      word.clear();
      any = false;
    } else word += c;
  }
  if (any || !word.empty()) out.push_back(word);
  return out;
}

std::string LongPath(const std::string& path) {
  wchar_t buf[MAX_PATH * 2];
  DWORD n = GetLongPathNameW(W(path).c_str(), buf, MAX_PATH * 2);
  return n > 0 && n < MAX_PATH * 2 ? U8(buf) : path;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (char c : text) {
    if (c == '\n') lines.push_back(std::exchange(line, std::string()));
    else if (c != '\r') line += c;
  }
  return lines;
}

class ShortcutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    install = dir / "a b";
    exe = JoinPath(install, "Shortcut.exe");
    ASSERT_TRUE(files::CopyTree(ProgramsFolder() + "Shortcut.exe", exe));
    for (const char* recorder : {"Menu\\Pocketlens.exe", "Duskwall.exe"})
      ASSERT_TRUE(files::CopyTree(StandinsFolder() + "record_args.exe", JoinPath(install, recorder)));
  }

  void WriteShortcut(const std::string& id, const std::string& text) { dir.Write("a b\\Shortcut\\" + id + ".conf", text); }

  // Runs the launcher with the argument text and waits for its end; exit code 0 always.
  void Launch(const std::string& args, const char* expectedBox = nullptr) {
    Process p = Process::Start(exe, args);
    if (expectedBox) {
      MessageBoxInfo box = AnswerMessageBox(p.id());
      EXPECT_EQ(box.text, expectedBox) << args;
      EXPECT_EQ(box.caption, "Shortcut");
    }
    DWORD code = 99;
    ASSERT_TRUE(p.Wait(seconds(30), &code)) << args;
    EXPECT_EQ(code, 0u) << args;
    if (!expectedBox) EXPECT_EQ(FindMessageBox(p.id()).hwnd, nullptr);
  }

  std::vector<std::string> Started(const char* recorder) {
    return Lines(Read(JoinPath(install, std::string(recorder) + ".args")));
  }

  TempDir dir;
  std::string install, exe;
};

TEST_F(ShortcutTest, WidgetShortcutStartsAFramedMiniBrowserPerCode) {
  WriteShortcut("12", "<s><CODE width=\"120\">l1\nl2</CODE><code source=\"a.html\" height=\"90\"/></s>");
  Launch("12");
  ASSERT_TRUE(WaitFor([&] { return Started("Menu\\Pocketlens.exe").size() == 2; }));
  auto lines = Started("Menu\\Pocketlens.exe");
  const std::string widget = JoinPath(install, "Menu\\Pocketlens.exe");
  // The two widgets start at once and may record in either order.
  std::vector<std::string> first = Words(lines[0]), second = Words(lines[1]);
  if (second.size() > 1 && second[1] != "a.html") std::swap(first, second);
  ASSERT_EQ(first.size(), 5u) << lines[0];
  EXPECT_EQ(LongPath(first[0]), widget);
  // The inline page goes as a file: address, which the widget reads as one field.
  ASSERT_EQ(first[1].rfind("file:///", 0), 0u) << lines[0];
  std::string page = first[1].substr(8);
  for (size_t at; (at = page.find("%20")) != std::string::npos;) page.replace(at, 3, " ");
  for (char& c : page)
    if (c == '/') c = '\\';
  EXPECT_EQ(LongPath(page), JoinPath(install, "Menu\\lumoraTemp.html"));
  EXPECT_EQ(first[2] + " " + first[3] + " " + first[4], "120 0 1");
  ASSERT_EQ(second.size(), 5u) << lines[1];
  EXPECT_EQ(LongPath(second[0]), widget);
  EXPECT_EQ(second[1] + " " + second[2] + " " + second[3] + " " + second[4], "a.html 0 90 1");
  EXPECT_EQ(Read(JoinPath(install, "Menu\\lumoraTemp.html")), "l1\r\nl2");
  EXPECT_TRUE(Started("Duskwall.exe").empty());
}

TEST_F(ShortcutTest, WrongArgumentsAndFilesShowTheirBox) {
  WriteShortcut("5", "not xml <");
  WriteShortcut("6", "<?xml version=\"1.0\"?>");
  WriteShortcut("7", "<s><a/></s>");
  struct Case {
    const char* args;
    const char* box;
  } cases[] = {{"", "参数不正确"},  {"..\\x", "参数不正确"}, {"4", "配置不正确"},
               {"5", "配置不正确"}, {"6", "配置不正确"},   {"7", "类型不正确"}};
  for (const Case& c : cases) Launch(c.args, c.box);
  EXPECT_TRUE(Started("Menu\\Pocketlens.exe").empty());
}

TEST_F(ShortcutTest, MenuShortcutGoesToTheRunningHostOrStartsIt) {
  WriteShortcut("12", "<m id=\"-3\"/>");
  {
    FakeHost host;
    Launch("12");
    ASSERT_TRUE(WaitFor([&] { return host.count() == 1; }));
    EXPECT_EQ(static_cast<int32_t>(host.lParam()), 12);  // the command line's identifier, not the file's
    EXPECT_TRUE(Started("Duskwall.exe").empty());
  }
  Launch("12");
  ASSERT_TRUE(WaitFor([&] { return Started("Duskwall.exe").size() == 1; }));
  EXPECT_EQ(Started("Duskwall.exe")[0], "\"" + JoinPath(install, "Duskwall.exe") + "\" 12");
  // Only an install without Duskwall.exe starts the host by its old name.
  ASSERT_TRUE(files::MoveTree(JoinPath(install, "Duskwall.exe"), JoinPath(install, "Glowpane.exe")));
  Launch("12");
  ASSERT_TRUE(WaitFor([&] { return Started("Glowpane.exe").size() == 1; }));
  EXPECT_EQ(Started("Glowpane.exe")[0], "\"" + JoinPath(install, "Glowpane.exe") + "\" 12");
}

}  // namespace
}  // namespace lumora::test
