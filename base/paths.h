#pragma once
// Paths in portable code are UTF-8 and use the Windows separator '\', as every stored path and
// every format of the suite does. The POSIX side of the seams maps '\' to '/' at the system call.
#include <string>

namespace lumora {

constexpr char kPathSep = '\\';

// a + '\' + b, without doubling a separator that a already ends with.
std::string JoinPath(const std::string& a, const std::string& b);
// The part after the last separator ('\' or '/').
std::string FileNameOf(const std::string& path);
// Everything before the last separator; empty when there is none.
std::string ParentOf(const std::string& path);
// The extension without its dot, as written; empty when there is none.
std::string ExtensionOf(const std::string& path);
// Drops trailing separators (but keeps a lone root such as "C:\" or "/").
std::string TrimTrailingSeparators(const std::string& path);
// Both separators unified, trailing separators dropped, ASCII letters folded: for comparing
// paths the way the file system does (without regard to case).
std::string NormalisedForCompare(const std::string& path);
// True when inner is outer itself or lies anywhere below it (compared as NormalisedForCompare).
bool IsSameOrInside(const std::string& inner, const std::string& outer);

}  // namespace lumora
