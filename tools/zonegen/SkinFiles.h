// The object list's skins copied into the zone's lObj/ folder, with scaled copies for scaled objects.
#pragma once

#include <string>
#include <vector>

#include "StagedFiles.h"
#include "formats/ObjectListWriter.h"

// True for a plain file name: no folder separators, not "." or "..", no control characters.
bool Skin_IsPlainName(const std::string& name);

// For each entry whose scale is not 1, the skin becomes a scaled copy "<stem>_s<percent>.obj".
// With a skin folder, every skin named (and the material library and textures each OBJ names) is
// staged from it into lObjFolder; a skin missing there is a warning (the demo also looks in gObj/).
// False with the reason in *error for a skin name that is not a plain file name, or a scaled
// object whose skin is not an OBJ file found in the skin folder.
bool Skins_Stage(const std::string& skinFolder, const std::string& lObjFolder, std::vector<T_ObjectListEntry>* entries,
                 const std::vector<float>& scales, CStagedFiles* files, std::vector<std::string>* warnings,
                 std::string* error);
