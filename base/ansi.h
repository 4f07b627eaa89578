#pragma once
// The system ANSI code page (GBK, code page 936, on the target systems). Used only where a stored
// format or a peer needs ANSI bytes: INI files on disk, byte lengths of names, hashed bytes.
#include <string>

namespace lumora {

// UTF-8 → ANSI bytes; characters the code page lacks become '?', as the platform does.
std::string ToAnsi(const std::string& utf8);
// ANSI bytes → UTF-8.
std::string FromAnsi(const std::string& ansi);
// GBK (code page 936) bytes → UTF-8 whatever the system's code page is: for text whose bytes were
// fixed when it was written elsewhere (a file packed by the build), which another code page or the
// UTF-8 setting would read wrongly.
std::string FromGbk(const std::string& gbk);

}  // namespace lumora
