// CSkinManager: finds, loads once and owns the skins that the terrain and the demo place.
#pragma once

#include <cstdint>
#include <map>
#include <string>

class CRenderer;
class CSkin;

// Larger files are refused unread: skins are props, the demo's largest OBJ is some 35 KB.
constexpr uint64_t SKIN_MAX_OBJ_BYTES = 64u << 20;
constexpr uint64_t SKIN_MAX_MTL_BYTES = 1u << 20;

class CSkinManager {
public:
    char GlobalObjPath[260]; // folder searched second, with a trailing separator; empty at construction
    char LocalObjPath[260];  // folder searched first, with a trailing separator; empty at construction

    CSkinManager();
    ~CSkinManager(); // destroys every skin

    // The renderer whose device and texture list the skins use; required before AddSkinToList.
    void Link_Renderer(CRenderer* renderer);
    // Loads name from LocalObjPath, else GlobalObjPath, once; the same name returns the same skin.
    // Null (and a log line through the renderer's Logfile) for a missing, unreadable or malformed
    // file, one that is not a regular file or is larger than SKIN_MAX_OBJ_BYTES, for a name that is
    // empty or would leave the two folders (absolute, or with a ".." part), and without a linked
    // renderer. Each line of a parser warning (a missing MTL, say) is a log line naming the skin. A name that failed is not tried again: later calls
    // return null without another log line.
    CSkin* AddSkinToList(char* name);

private:
    CRenderer* Renderer;
    std::map<std::string, CSkin*> Skins; // by name as given; null for names that failed; owned
};
