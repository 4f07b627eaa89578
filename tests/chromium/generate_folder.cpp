// Builds a generated folder as the main program does ("设为桌面" / "选择屏保"): the template, the
// shared folder over it, the converted photos, "list.xml" and the page for the screen width, and
// prints the page's path. The Chromium tests load what it makes.
//   lumora_generate_folder TEMPLATE_FOLDER PHOTO_FOLDER SHARED_FOLDER TARGET_FOLDER SCREEN_WIDTH
#include <cstdio>
#include <cstdlib>
#include <string>

#include "lumora/generate.h"
#include "lumora/templates.h"

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: %s TEMPLATE PHOTOS SHARED TARGET WIDTH\n", argv[0]);
    return 2;
  }
  auto tpl = lumora::ReadTemplateInfo(argv[1]);
  if (!tpl) {
    std::fprintf(stderr, "%s is no template\n", argv[1]);
    return 1;
  }
  std::string page;
  lumora::GenerateStatus status = lumora::Generate(argv[2], argv[3], argv[4], *tpl, page, std::atoi(argv[5]));
  if (status != lumora::GenerateStatus::Ok) {
    lumora::UserMessage m = lumora::MessageFor(status);
    std::fprintf(stderr, "generation failed: %s\n", m.text ? m.text : "?");
    return 1;
  }
  std::printf("%s\n", page.c_str());
  return 0;
}
