// The interfaces the in-memory device and its resources implement: here the stand-in's own. The Windows
// build has its version of this header, which implements what the system's interfaces add beyond them.
#pragma once

#include "d3d9/d3d9.h"

using CDeviceInterface = IDirect3DDevice9;
template <class Interface>
using CResourceInterface = Interface;
using CTextureInterface = IDirect3DTexture9;
