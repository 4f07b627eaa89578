#include "base/profile.h"

#include <vector>

#include "base/win/wstr.h"

namespace lumora::profile {

std::string ReadString(const std::string& file, const std::string& section, const std::string& key,
                       const std::string& def, size_t bufferChars) {
  if (bufferChars == 0) return std::string();
  std::vector<wchar_t> buf(bufferChars, L'\0');
  DWORD n = GetPrivateProfileStringW(W(section).c_str(), W(key).c_str(), W(def).c_str(), buf.data(),
                                     static_cast<DWORD>(bufferChars), W(file).c_str());
  return U8(buf.data(), static_cast<int>(n));
}

int ReadInt(const std::string& file, const std::string& section, const std::string& key, int def) {
  return static_cast<int>(GetPrivateProfileIntW(W(section).c_str(), W(key).c_str(), def, W(file).c_str()));
}

bool WriteString(const std::string& file, const std::string& section, const std::string& key,
                 const std::string& value) {
  return WritePrivateProfileStringW(W(section).c_str(), W(key).c_str(), W(value).c_str(), W(file).c_str()) != 0;
}

}  // namespace lumora::profile
