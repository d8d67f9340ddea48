// All-or-nothing output of a set of files through temporary names and rename.
#include "StagedFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

void CStagedFiles::Add(const std::string& path, std::vector<uint8_t> bytes)
{
    for (T_File& file : Files)
        if (file.Path == path) {
            file.Bytes = std::move(bytes);
            return;
        }
    Files.push_back({path, std::move(bytes)});
}

bool CStagedFiles::Commit(std::string* error)
{
    size_t written = 0;
    auto fail = [&](const std::string& path, const std::string& reason) {
        for (size_t i = 0; i < written; ++i)
            std::remove((Files[i].Path + ".part").c_str());
        if (error)
            *error = path + ": " + reason;
        return false;
    };
    for (const T_File& file : Files) {
        const std::filesystem::path folder = std::filesystem::path(file.Path).parent_path();
        std::error_code code;
        if (!folder.empty())
            std::filesystem::create_directories(folder, code);
        if (code)
            return fail(folder.string(), "cannot create the folder: " + code.message());
        const std::string temporary = file.Path + ".part";
        FILE* out = std::fopen(temporary.c_str(), "wb");
        if (!out)
            return fail(temporary, std::string("cannot create: ") + std::strerror(errno));
        ++written;
        const bool complete = file.Bytes.empty() ||
                              std::fwrite(file.Bytes.data(), 1, file.Bytes.size(), out) == file.Bytes.size();
        const int savedErrno = errno;
        if (std::fclose(out) != 0 || !complete)
            return fail(temporary, std::string("cannot write: ") + std::strerror(complete ? errno : savedErrno));
    }
    for (size_t i = 0; i < Files.size(); ++i)
        if (std::rename((Files[i].Path + ".part").c_str(), Files[i].Path.c_str()) != 0) {
            const std::string reason = std::string("cannot rename into place: ") + std::strerror(errno);
            for (size_t j = i; j < Files.size(); ++j)
                std::remove((Files[j].Path + ".part").c_str());
            if (error)
                *error = Files[i].Path + ": " + reason;
            return false;
        }
    return true;
}
