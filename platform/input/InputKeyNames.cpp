// The DirectInput key names ("ESCAPE", "W", "PRIOR") of the Input library, the same on every platform.
#include "input/Input.h"

#include <array>
#include <strings.h>

namespace {

struct T_KeyName {
    uint8_t Key;
    const char* Name;
};

// The name is the code's own without "DIK_".
#define KEY(name) T_KeyName{DIK_##name, #name}
constexpr T_KeyName kKeyNames[] = {
    KEY(ESCAPE), KEY(1), KEY(2), KEY(3), KEY(4), KEY(5), KEY(6), KEY(7), KEY(8), KEY(9), KEY(0), KEY(MINUS),
    KEY(EQUALS), KEY(BACK), KEY(TAB), KEY(Q), KEY(W), KEY(E), KEY(R), KEY(T), KEY(Y), KEY(U), KEY(I), KEY(O),
    KEY(P), KEY(LBRACKET), KEY(RBRACKET), KEY(RETURN), KEY(LCONTROL), KEY(A), KEY(S), KEY(D), KEY(F), KEY(G),
    KEY(H), KEY(J), KEY(K), KEY(L), KEY(SEMICOLON), KEY(APOSTROPHE), KEY(GRAVE), KEY(LSHIFT), KEY(BACKSLASH),
    KEY(Z), KEY(X), KEY(C), KEY(V), KEY(B), KEY(N), KEY(M), KEY(COMMA), KEY(PERIOD), KEY(SLASH), KEY(RSHIFT),
    KEY(MULTIPLY), KEY(LMENU), KEY(SPACE), KEY(CAPITAL), KEY(F1), KEY(F2), KEY(F3), KEY(F4), KEY(F5), KEY(F6),
    KEY(F7), KEY(F8), KEY(F9), KEY(F10), KEY(NUMLOCK), KEY(SCROLL), KEY(NUMPAD7), KEY(NUMPAD8), KEY(NUMPAD9),
    KEY(SUBTRACT), KEY(NUMPAD4), KEY(NUMPAD5), KEY(NUMPAD6), KEY(ADD), KEY(NUMPAD1), KEY(NUMPAD2), KEY(NUMPAD3),
    KEY(NUMPAD0), KEY(DECIMAL), KEY(OEM_102), KEY(F11), KEY(F12), KEY(F13), KEY(F14), KEY(F15), KEY(NUMPADEQUALS),
    KEY(NUMPADENTER), KEY(RCONTROL), KEY(DIVIDE), KEY(SYSRQ), KEY(RMENU), KEY(PAUSE), KEY(HOME), KEY(UP),
    KEY(PRIOR), KEY(LEFT), KEY(RIGHT), KEY(END), KEY(DOWN), KEY(NEXT), KEY(INSERT), KEY(DELETE), KEY(LWIN),
    KEY(RWIN), KEY(APPS),
};
#undef KEY

} // namespace

uint8_t Input_KeyFromName(const char* name)
{
    if (!name)
        return 0;
    if (strncasecmp(name, "DIK_", 4) == 0)
        name += 4;
    for (const T_KeyName& entry : kKeyNames)
        if (strcasecmp(entry.Name, name) == 0)
            return entry.Key;
    return 0;
}

const char* Input_KeyName(uint8_t key)
{
    static const std::array<const char*, 256> names = [] {
        std::array<const char*, 256> n{};
        for (const T_KeyName& entry : kKeyNames)
            n[entry.Key] = entry.Name;
        return n;
    }();
    return names[key];
}
