// Scripted input: parsing the event lines and pushing them as device events.
#include "Script.h"

#include <Quenta3D.h>

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace {

bool Line_Parse(const std::string& line, T_ScriptEvent* event, std::string* problem)
{
    std::istringstream in(line);
    std::string number, what, a, b;
    in >> number;
    if (number.find_first_not_of("0123456789") != std::string::npos) {
        *problem = "a line must start with a frame number (digits only), not '" + number + "'";
        return false;
    }
    const size_t first = std::min(number.find_first_not_of('0'), number.size()); // leading zeros
    const unsigned long long frame = number.size() - first > 10 ? ~0ull : std::stoull("0" + number);
    if (frame > SCRIPT_MAX_FRAME) {
        *problem = "frame number " + number + " is out of range (0 to " + std::to_string(SCRIPT_MAX_FRAME) + ")";
        return false;
    }
    *event = T_ScriptEvent{unsigned(frame), SCRIPT_CLOSE, 0, false, 0, 0};
    in >> what;
    if (what == "close") {
        event->Action = SCRIPT_CLOSE;
    } else if (what == "key") {
        in >> a >> b;
        if (a != "down" && a != "up") {
            *problem = "key events are 'key down <name>' or 'key up <name>'";
            return false;
        }
        event->Action = SCRIPT_KEY;
        event->Down = a == "down";
        event->Code = Input_KeyFromName(b.c_str());
        if (event->Code == 0) {
            *problem = "unknown key '" + b + "' (DIK names without DIK_, e.g. W, UP, LSHIFT, F12)";
            return false;
        }
    } else if (what == "mouse") {
        in >> a;
        if (a == "move") {
            event->Action = SCRIPT_MOUSE_MOVE;
            if (!(in >> event->X >> event->Y) || event->X < 0 || event->Y < 0 || event->X > 32767 ||
                event->Y > 32767) {
                *problem = "mouse moves are 'mouse move <x> <y>' with client pixels";
                return false;
            }
        } else if (a == "left" || a == "right") {
            in >> b;
            if (b != "down" && b != "up") {
                *problem = "mouse buttons are 'mouse left|right down|up'";
                return false;
            }
            event->Action = SCRIPT_MOUSE_BUTTON;
            event->Code = a == "left" ? 1 : 3;
            event->Down = b == "down";
        } else {
            *problem = "mouse events are 'mouse move <x> <y>' or 'mouse left|right down|up'";
            return false;
        }
    } else {
        *problem = "unknown event '" + what + "' (key, mouse or close)";
        return false;
    }
    std::string rest;
    if (in >> rest) {
        *problem = "unexpected '" + rest + "' at the end of the line";
        return false;
    }
    return true;
}

} // namespace

bool Script_Load(const char* path, std::vector<T_ScriptEvent>* events, std::string* error)
{
    events->clear();
    std::vector<uint8_t> bytes;
    const char* fault = nullptr;
    if (!File_ReadBounded(path, SCRIPT_MAX_BYTES, &bytes, &fault)) {
        *error = std::string(path) + ": " + fault;
        return false;
    }
    std::istringstream file(std::string(bytes.begin(), bytes.end()));
    std::string line;
    for (unsigned number = 1; std::getline(file, line); number++) {
        line = line.substr(0, line.find('#')); // a comment runs to the end of its line
        if (line.find_first_not_of(" \t\r") == std::string::npos)
            continue;
        T_ScriptEvent event;
        std::string problem;
        if (!Line_Parse(line, &event, &problem)) {
            *error = std::string(path) + ":" + std::to_string(number) + ": " + problem;
            events->clear();
            return false;
        }
        events->push_back(event);
    }
    std::stable_sort(events->begin(), events->end(),
                     [](const T_ScriptEvent& a, const T_ScriptEvent& b) { return a.Frame < b.Frame; });
    return true;
}

unsigned Script_Feed(const std::vector<T_ScriptEvent>& events, unsigned frame)
{
    unsigned pushed = 0;
    auto it = std::lower_bound(events.begin(), events.end(), frame,
                               [](const T_ScriptEvent& e, unsigned f) { return e.Frame < f; });
    for (; it != events.end() && it->Frame == frame; ++it) {
        bool ok = false;
        switch (it->Action) {
        case SCRIPT_KEY:
            ok = Input_InjectKey(uint8_t(it->Code), it->Down);
            break;
        case SCRIPT_MOUSE_MOVE:
            ok = Input_InjectMouseMove(it->X, it->Y);
            break;
        case SCRIPT_MOUSE_BUTTON:
            ok = Input_InjectMouseButton(it->Code, it->Down);
            break;
        case SCRIPT_CLOSE:
            ok = Input_InjectClose();
            break;
        }
        pushed += ok ? 1 : 0;
    }
    return pushed;
}
