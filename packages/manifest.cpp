#include "packages/manifest.h"

#include <tinyxml.h>

#include "base/ansi.h"
#include "base/files.h"
#include "base/numbers.h"
#include "base/safe_path.h"
#include "base/text.h"
#include "base/xml_text.h"

namespace lumora {

bool AnsiKeyLess::operator()(const std::string& a, const std::string& b) const {
  std::string aa = ToAnsi(a), bb = ToAnsi(b);
  if (aa != bb) return aa < bb;
  return a < b;
}

std::string NormaliseManifestPath(const std::string& path) {
  std::string out;
  out.reserve(path.size());
  for (char c : path) {
    if (c == '/') c = '\\';
    if (c == '\\' && !out.empty() && out.back() == '\\') continue;
    out += c;
  }
  return out;
}

int32_t VersionNumber(const std::string& version) {
  std::string parts[4];
  std::string rest = version;
  for (int i = 0; i < 4; ++i) {
    size_t dot = rest.find('.');
    if (i == 3 || rest.empty() || dot == std::string::npos || dot == 0) {
      parts[i] = rest;
      break;
    }
    parts[i] = rest.substr(0, dot);
    rest = rest.substr(dot + 1);
  }
  uint32_t value = 0;
  for (const std::string& part : parts) value = (value << 8) | static_cast<uint32_t>(AtoiLike(part));
  return static_cast<int32_t>(value);
}

bool IsSafeManifestPath(const std::string& path) { return IsSafeRelativePath(path, true); }

namespace {

// Element texts are bytes in the ANSI code page.
std::string TextOf(const TiXmlElement* e) {
  const char* t = e->GetText();
  return t ? FromAnsi(t) : std::string();
}

bool ParseDocument(const std::string& bytes, TiXmlDocument& doc) {
  ParseXmlText(doc, bytes, TIXML_DEFAULT_ENCODING);
  return !doc.Error() && doc.RootElement();
}

// Visits the "file" children of the document element (names without regard to case) and hands
// each one's path and fields to take.
template <typename Take>
void ForEachFile(const TiXmlDocument& doc, Take take) {
  for (const TiXmlElement* file = doc.RootElement()->FirstChildElement(); file; file = file->NextSiblingElement()) {
    if (!EqualsNoCase(file->ValueStr(), "file")) continue;
    std::string path;
    UpdateItem item;
    for (const TiXmlElement* c = file->FirstChildElement(); c; c = c->NextSiblingElement()) {
      const std::string& name = c->ValueStr();
      if (EqualsNoCase(name, "path")) {
        path = NormaliseManifestPath(TextOf(c));
      } else if (EqualsNoCase(name, "version")) {
        item.version = TextOf(c);
      } else if (EqualsNoCase(name, "desc")) {
        item.desc = TextOf(c);
      } else if (EqualsNoCase(name, "url")) {
        item.url = TextOf(c);
        const char* zip = c->Attribute("zip");
        if (zip && (EqualsNoCase(zip, "true") || EqualsNoCase(zip, "yes") || EqualsNoCase(zip, "1"))) item.zip = true;
      } else if (EqualsNoCase(name, "size")) {
        const char* t = c->GetText();
        item.size = AtoiLike(t ? t : "");
      } else if (EqualsNoCase(name, "md5")) {
        item.md5 = TextOf(c);
      }
    }
    take(path, item);
  }
}

}  // namespace

void ReadLocalManifest(const std::string& file, ManifestMap& local) {
  std::string bytes;
  TiXmlDocument doc;
  if (!files::ReadAll(file, bytes) || !ParseDocument(bytes, doc)) return;
  ForEachFile(doc, [&](const std::string& path, const UpdateItem& item) {
    UpdateItem versionOnly;
    versionOnly.version = item.version;
    local.emplace(path, versionOnly);
  });
}

bool ParseRemoteManifest(const std::string& bytes, ManifestMap& updates) {
  TiXmlDocument doc;
  if (!ParseDocument(bytes, doc)) return false;
  ForEachFile(doc, [&](const std::string& path, const UpdateItem& item) {
    if (!path.empty() && !item.url.empty() && item.size != 0) updates.emplace(path, item);
  });
  return true;
}

bool ReadRemoteManifest(const std::string& file, ManifestMap& updates) {
  std::string bytes;
  return files::ReadAll(file, bytes) && ParseRemoteManifest(bytes, updates);
}

void SelectUpdates(ManifestMap& updates, const ManifestMap& local) {
  for (auto it = updates.begin(); it != updates.end();) {
    auto found = local.find(it->first);
    if (found == local.end() || VersionNumber(it->second.version) > VersionNumber(found->second.version)) {
      ++it;
    } else {
      it = updates.erase(it);
    }
  }
}

void MergeIntoLocal(const ManifestMap& updates, ManifestMap& local) {
  for (const auto& [path, item] : updates) local[path] = item;
}

bool WriteLocalManifest(const std::string& file, const ManifestMap& local) {
  TiXmlDocument doc;
  doc.LinkEndChild(new TiXmlDeclaration("1.0", "gb2312", "yes"));
  auto* root = new TiXmlElement("files");
  doc.LinkEndChild(root);
  for (const auto& [path, item] : local) {
    auto* entry = new TiXmlElement("file");
    auto* p = new TiXmlElement("path");
    p->LinkEndChild(new TiXmlText(ToAnsi(path)));
    auto* v = new TiXmlElement("version");
    v->LinkEndChild(new TiXmlText(ToAnsi(item.version)));
    entry->LinkEndChild(p);
    entry->LinkEndChild(v);
    root->LinkEndChild(entry);
  }
  FILE* f = files::Open(file, "wb");
  if (!f) return false;
  bool ok = doc.SaveFile(f);
  ok = fclose(f) == 0 && ok;
  return ok;
}

}  // namespace lumora
