// The resource script of the registered dialogs and bitmaps, for windres.
#include <cstdio>
#include <string>

#include "Win32DialogInternal.h"

namespace {

// A string literal of a resource script: quotes doubled, line breaks as \n, backslashes escaped.
std::string Script_Quote(const char* text)
{
    std::string quoted = "\"";
    for (const char* c = text ? text : ""; *c; c++) {
        if (*c == '"')
            quoted += "\"\"";
        else if (*c == '\n')
            quoted += "\\n";
        else if (*c == '\\')
            quoted += "\\\\";
        else
            quoted += *c;
    }
    return quoted + "\"";
}

// One control statement; the styles are those the Linux model gives the same kinds.
std::string Control_Statement(const T_DialogControl& control)
{
    const std::string place = ", " + std::to_string(control.Id) + ", " + std::to_string(control.X) + ", " +
                              std::to_string(control.Y) + ", " + std::to_string(control.Width) + ", " +
                              std::to_string(control.Height);
    const std::string text = Script_Quote(control.Text);
    switch (control.Kind) {
    case DIALOG_PUSHBUTTON:
        return "PUSHBUTTON " + text + place;
    case DIALOG_DEFPUSHBUTTON:
        return "DEFPUSHBUTTON " + text + place;
    case DIALOG_DROPDOWNLIST:
        return "COMBOBOX " + place.substr(2) + ", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP";
    case DIALOG_BITMAP:
        return "CONTROL " + std::to_string(control.Resource) + ", " + std::to_string(control.Id) +
               ", \"Static\", SS_BITMAP | WS_CHILD | WS_VISIBLE" + place.substr(place.find(',', 2));
    case DIALOG_LTEXT:
        return "LTEXT " + text + place;
    case DIALOG_CTEXT:
        return "CTEXT " + text + place;
    case DIALOG_GROUPBOX:
        return "GROUPBOX " + text + place;
    case DIALOG_AUTOCHECKBOX:
        return "AUTOCHECKBOX " + text + place + ", BS_AUTOCHECKBOX | WS_TABSTOP";
    }
    return "";
}

bool Bitmap_Write(const std::string& path, const T_RegisteredBitmap& bitmap)
{
    // 24-bit BI_RGB, bottom row first, rows padded to four bytes.
    const uint32_t rowBytes = (bitmap.Width * 3 + 3) & ~3u;
    const uint32_t dataBytes = rowBytes * bitmap.Height;
    BITMAPFILEHEADER file = {};
    BITMAPINFOHEADER info = {};
    file.bfType = 0x4D42; // "BM"
    file.bfOffBits = sizeof(file) + sizeof(info);
    file.bfSize = file.bfOffBits + dataBytes;
    info.biSize = sizeof(info);
    info.biWidth = LONG(bitmap.Width);
    info.biHeight = LONG(bitmap.Height);
    info.biPlanes = 1;
    info.biBitCount = 24;
    info.biCompression = BI_RGB;
    info.biSizeImage = dataBytes;
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out)
        return false;
    bool ok = std::fwrite(&file, sizeof(file), 1, out) == 1 && std::fwrite(&info, sizeof(info), 1, out) == 1;
    std::string row(rowBytes, '\0');
    for (unsigned y = bitmap.Height; ok && y-- > 0;) {
        for (unsigned x = 0; x < bitmap.Width; x++) {
            const uint32_t pixel = bitmap.Pixels[size_t(y) * bitmap.Width + x];
            row[x * 3 + 0] = char(pixel & 0xff);
            row[x * 3 + 1] = char((pixel >> 8) & 0xff);
            row[x * 3 + 2] = char((pixel >> 16) & 0xff);
        }
        ok = std::fwrite(row.data(), 1, row.size(), out) == row.size();
    }
    return std::fclose(out) == 0 && ok;
}

} // namespace

bool Shim_WriteResourceScript(const char* path)
{
    std::string folder = path;
    for (char& c : folder)
        if (c == '\\')
            c = '/';
    folder = folder.substr(0, folder.find_last_of('/') + 1);

    std::string script = "// Written at build time from the program's registered dialogs and bitmaps.\n"
                         "#include <windows.h>\n";
    for (const auto& [id, bitmap] : Registry_Bitmaps()) {
        const std::string file = folder + "Bitmap" + std::to_string(id) + ".bmp";
        if (!Bitmap_Write(file, bitmap)) {
            std::fprintf(stderr, "resource script: %s cannot be written\n", file.c_str());
            return false;
        }
        script += "\n" + std::to_string(id) + " BITMAP " + Script_Quote(file.c_str()) + "\n";
    }
    for (const auto& [id, dialog] : Registry_Dialogs()) {
        char style[16];
        std::snprintf(style, sizeof(style), "0x%08lx", static_cast<unsigned long>(dialog->Style));
        script += "\n" + std::to_string(id) + " DIALOGEX 0, 0, " + std::to_string(dialog->Width) + ", " +
                  std::to_string(dialog->Height) + "\nSTYLE " + style + "\nCAPTION " +
                  Script_Quote(dialog->Caption) + "\nFONT " + std::to_string(dialog->FontSize) + ", " +
                  Script_Quote(dialog->FontName) + "\nBEGIN\n";
        for (unsigned i = 0; i < dialog->ControlCount; i++)
            script += "    " + Control_Statement(dialog->Controls[i]) + "\n";
        script += "END\n";
    }
    FILE* out = std::fopen(path, "wb");
    const bool ok = out && std::fwrite(script.data(), 1, script.size(), out) == script.size();
    if (!out || std::fclose(out) != 0 || !ok) {
        std::fprintf(stderr, "resource script: %s cannot be written\n", path);
        return false;
    }
    return true;
}
