#pragma once
// Installing a downloaded template package: all of it or nothing.
//
// The package is unpacked into a staging folder beside the template folder (same volume, outside
// the template scan), then moved in under the install journal. A damaged package, an unsafe name,
// a full disk or a failed check leaves the template folder exactly as it was; an install cut
// short is put right at the next start.
#include <string>

#include "packages/install.h"

namespace lumora {

// Beside the template folder, in its parent.
inline constexpr char kTemplateStagingFolder[] = "_lumora_template_new";
inline constexpr char kTemplateKeptFolder[] = "_lumora_template_kept";
inline constexpr char kTemplateJournal[] = "_lumora_template_kept.log";

// Unpacks package into templateFolder (no trailing separator). Files of the package replace the
// installed ones, other installed files stay. A file entry's folder must come from a folder
// entry before it or exist in the installed tree. check runs with everything in place and before
// the commit, with the files the package put in place (relative to templateFolder): the caller
// asks whether they hold the offered template; false undoes it all.
bool InstallTemplatePackage(const std::string& package, const std::string& templateFolder,
                            const PlacedCheck& check = nullptr);

// Puts right an install cut short (call before the templates are scanned) and removes a staging
// folder left over. True when nothing is left over.
bool RecoverTemplateInstall(const std::string& templateFolder);

}  // namespace lumora
