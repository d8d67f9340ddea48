// Input library on Windows: DirectInput 8's system keyboard and mouse. ReadKeyb takes the keyboard
// device's state with the scripted keys held down on top (a device that cannot be read, another
// window having the focus, counts as all keys up); Read_MousePosRelSC adds the mouse device's
// movement to the scripted pointer. Scripted mouse and close events are posted to the window's
// procedure as the system posts the devices' messages (without a window only moves count).
#pragma once

#include "win32/Win32Window.h"

#ifndef DIRECTINPUT_VERSION
#define DIRECTINPUT_VERSION 0x0800
#endif
#include <dinput.h> // the DIK_ key codes

#include "input/detail/InputCalls.h"
