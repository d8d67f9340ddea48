// CSkinManager: finds, loads once and owns the skins that the terrain and the demo place.
#pragma once

class CRenderer;
class CSkin;

class CSkinManager {
public:
    char GlobalObjPath[260]; // folder searched second, with a trailing separator
    char LocalObjPath[260];  // folder searched first, with a trailing separator

    CSkinManager();
    ~CSkinManager(); // destroys every skin

    // The renderer whose device and texture list the skins use; required before AddSkinToList.
    void Link_Renderer(CRenderer* renderer);
    // Loads name from LocalObjPath, else GlobalObjPath, once; the same name returns the same skin.
    // Null (and a log line) for a missing, unreadable or malformed file.
    CSkin* AddSkinToList(char* name);
};
