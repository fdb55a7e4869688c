// What the game asks of the device and of the outside services.
#pragma once
#include <functional>
#include <string>

namespace tk {

// Device operations a driver carries out.
class Device {
public:
    virtual ~Device() = default;
    virtual void openUrl(const std::string& url) = 0;
    virtual void quit() = 0;
    virtual void keepAwake(bool on) = 0;
    virtual bool hasBackKey() const { return true; }
    // The window's title, in the player's language (a window has one).
    virtual void setTitle(const std::string& title) { (void)title; }
    // The player's language ("zh", "en"), for words the device shows of
    // its own (a web page's loading and ending covers).
    virtual void setLanguage(const std::string& code) { (void)code; }
};

}  // namespace tk
