// The Input library's calls, the same on every platform; the header that includes this one defines
// the DIK_ key codes (DirectInput's scan codes, set 1; extended keys with 0x80 added).
#pragma once

#include <cstdint>

#include "win32/Win32Window.h"

// Pointer movement of the last Read_MousePosRelSC, pixels (x right, y down).
extern POINT MousePos;

// Starts reading the keyboard and mouse; window (may be null or message-only) is the one whose
// pointer Read_MousePosRelSC re-centres. 1 on success, 0 when the devices cannot be opened.
uint8_t Init_DInput(HINSTANCE instance, HWND window);
void Close_DInput(); // stops reading and forgets every key and the pointer; safe when not started
// Takes the state of the keyboard: every KeyPush answers from this state until the next ReadKeyb.
void ReadKeyb();
bool KeyPush(uint8_t key); // false for codes without a key
// MousePos = the pointer position now - (x, y), in client pixels of the window; then the pointer is
// put at (x, y) (moved on screen while the window has it), so the next call measures from there.
void Read_MousePosRelSC(int x, int y);

// The key's name without "DIK_" ("ESCAPE", "W", "F12", "PRIOR"), any case; 0 / null when unknown.
uint8_t Input_KeyFromName(const char* name);
const char* Input_KeyName(uint8_t key);

// Scripted input, taking the path of real devices: the window procedure sees the mouse and close
// messages, the library the keys and the pointer. False when the library is not started, the key or
// button is unknown, or the event cannot be delivered.
bool Input_InjectKey(uint8_t key, bool down);
bool Input_InjectMouseMove(int x, int y);           // client pixels
bool Input_InjectMouseButton(int button, bool down); // 1 left, 2 middle, 3 right
bool Input_InjectClose();                            // the close box of the window
