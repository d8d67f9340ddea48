// The Win32 calls the engine and the demos use, on Windows: the system's own.
#pragma once

#include "win32/Win32Core.h"
#include "win32/Win32Dialog.h"
#include "win32/Win32Window.h"
