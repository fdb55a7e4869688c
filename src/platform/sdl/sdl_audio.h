// Inside platform/sdl/ only: sound through SDL_mixer.
#pragma once
#include <memory>
#include <string>
#include "platform/audio.h"
#include "platform/resources.h"

namespace tk::sdl {

// Opens the audio device (initialising SDL's audio subsystem if needed).
// When no device opens, the result plays nothing and has said so once in
// the log.
std::unique_ptr<Audio> makeAudio(std::shared_ptr<FileReader> reader, const std::string& contentDir);

}  // namespace tk::sdl
