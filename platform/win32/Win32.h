// The Win32-shaped shim: everything the engine and the demos use of it.
#pragma once

#include "win32/Win32Core.h"
#include "win32/Win32Window.h"
#include "win32/Win32Dialog.h"
