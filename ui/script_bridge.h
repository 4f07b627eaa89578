#pragma once
// Who may use a program's script object (window.external) and what a page may ask of it through
// the widget calls: only documents of the maker's site and of the sites the program was started
// for, only http(s) addresses for new widgets, and a few children at a time.
#include <cstddef>
#include <string>
#include <vector>

namespace lumora::browser {

// The site of an address, as the comparison below sees it: "scheme://host:port" for http(s)
// (lower case, the default port written out, user names dropped); for a file: address the file's
// path, unescaped, with '/' for '\' and in lower case ("file:c:/a b/p.html"). Empty for anything
// else (about:, res:, javascript:, no scheme).
std::string DocumentSite(const std::string& address);

// Whether the document at documentAddress may use the script object: it is served over http(s)
// by the maker's host (base/maker_site.h), or it is of the same site as one of startAddresses
// (the addresses the program was started with; for a file: the same file).
bool IsMakerDocument(const std::string& documentAddress, const std::vector<std::string>& startAddresses);

// Whether a page may open a new widget at this (resolved) address: http:// or https:// only.
bool IsWidgetAddress(const std::string& address);

// The children one widget may have running at once.
inline constexpr size_t kMaxRunningChildren = 4;

}  // namespace lumora::browser
