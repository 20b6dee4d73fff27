#include "platform/core/AssetFile.h"

#include "platform/core/Log.h"

#include <SDL.h>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace AssetFile {

bool read(const std::string& file, std::string& bytes, std::string& error, size_t limit) {
    bytes.clear();
    std::error_code ec;
    // A folder opens as a file on some systems and then reports a nonsense size.
    if (std::filesystem::is_directory(file, ec)) {
        error = cat(file, ": is a folder, not a file");
        return false;
    }
    errno = 0;
    SDL_RWops* rw = SDL_RWFromFile(file.c_str(), "rb");
    if (!rw) {
        // The system's reason reads better than SDL's "Couldn't open FILE" where there is one.
        error = cat(file, ": cannot open the file (", errno ? std::strerror(errno) : SDL_GetError(), ")");
        return false;
    }
    Sint64 size = SDL_RWsize(rw);
    if (size >= 0 && Uint64(size) > limit) {
        SDL_RWclose(rw);
        error = cat(file, ": larger than ", limit >> 20, " MiB");
        return false;
    }
    // A stream that cannot tell its size is read in blocks.
    std::string out;
    if (size > 0) out.reserve(size_t(size));
    char block[64 * 1024];
    for (;;) {
        size_t got = SDL_RWread(rw, block, 1, sizeof block);
        if (got == 0) break;
        out.append(block, got);
        if (out.size() > limit) {
            SDL_RWclose(rw);
            error = cat(file, ": larger than ", limit >> 20, " MiB");
            return false;
        }
    }
    SDL_RWclose(rw);
    bytes = std::move(out);
    return true;
}

bool exists(const std::string& file) {
    std::error_code ec;
    if (std::filesystem::is_directory(file, ec)) return false;
    SDL_RWops* rw = SDL_RWFromFile(file.c_str(), "rb");
    if (!rw) return false;
    SDL_RWclose(rw);
    return true;
}

} // namespace AssetFile
