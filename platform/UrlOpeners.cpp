/*
 * Passes URLs to SDL and prints any failure, or records them and flushes each echo so it shows at
 * once.
 */
#include "platform/UrlOpeners.h"

#include <SDL.h>

#include <iostream>

namespace pb {

void SystemUrlOpener::open(const std::string& url) {
    if (SDL_OpenURL(url.c_str()) != 0)
        std::cerr << "plinkbook: could not open " << url << ": " << SDL_GetError() << "\n";
}

void RecordingUrlOpener::open(const std::string& url) {
    opened_.push_back(url);
    if (echo_) *echo_ << "url " << url << "\n" << std::flush;
}

}  // namespace pb
