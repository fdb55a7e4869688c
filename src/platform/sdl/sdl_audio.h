// Inside platform/sdl/ only: sound through SDL_mixer.
#pragma once
#include <memory>
#include <string>

#include "platform/audio.h"
#include "platform/resources.h"

namespace tk::sdl {

// The device (and SDL's audio subsystem, if needed) opens at openDevice():
// opening it costs the start several milliseconds that the first frame
// need not wait for. A sound asked for before then starts once the device
// is open and its clip ready. When no device opens, it plays nothing and
// has said so once in the log.
class DeviceAudio : public Audio {
public:
    virtual void openDevice() = 0;
};

std::unique_ptr<DeviceAudio> makeAudio(std::shared_ptr<FileReader> reader, const std::string& contentDir);

}  // namespace tk::sdl
