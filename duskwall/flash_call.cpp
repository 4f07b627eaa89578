#include "duskwall/flash_call.h"

#include "base/text.h"
#include "base/xml_text.h"

namespace lumora::host {

std::string InvokeRequest(const std::string& name) {
  return "<invoke name=\"" + name +
         "\" returntype=\"xml\">\t\t\t\t\t\t\t   <arguments></arguments>\t\t\t\t\t\t\t   </invoke>";
}

std::string InvokeRunAfterFullScreen() {
  return "<invoke name=\"run\" returntype=\"xml\">\t\t\t\t\t\t\t\t\t\t   <arguments></arguments>"
         "\t\t\t\t\t\t\t\t\t\t   </invoke>";
}

std::string InvokeShortcutSet(const std::string& name, int set) {
  return "<invoke name=\"" + name + "\" returntype=\"xml\">\t\t\t\t\t\t   <arguments><number>" +
         std::string(set == 1 ? "1" : "0") + "</number></arguments>\t\t\t\t\t\t   </invoke>";
}

std::string InvokeShortcutFile(const std::string& text) {
  return "<invoke name=\"excuteMenu2\" returntype=\"xml\">\t\t\t\t\t\t\t   <arguments><string>" + text +
         "</string></arguments>\t\t\t\t\t\t\t   </invoke>";
}

std::string InvokeName(const std::string& request) {
  TiXmlDocument doc;
  ParseXmlText(doc, request, TIXML_ENCODING_UNKNOWN);
  const TiXmlElement* root = doc.RootElement();
  const char* name = root ? root->Attribute("name") : nullptr;
  return name ? name : std::string();
}

FlashCallAnswer AnswerPhotoMovieCall(const std::string& request) {
  FlashCallAnswer a;
  a.returnValue = kAnswerNo;
  TiXmlDocument doc;
  ParseXmlText(doc, request, TIXML_ENCODING_UNKNOWN);
  const TiXmlElement* root = doc.RootElement();
  if (!root) return a;
  const char* name = root->Attribute("name");
  if (!name || std::string(name) != "onFlashFull") return a;
  const TiXmlElement* args = root->FirstChildElement();
  const TiXmlElement* arg = args ? args->FirstChildElement() : nullptr;
  if (!arg) return a;
  const char* text = arg->GetText();
  a.understood = true;
  a.fullScreen = text && EqualsNoCase(text, "true");
  a.returnValue = kAnswerYes;
  return a;
}

}  // namespace lumora::host
