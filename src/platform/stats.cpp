#include "platform/stats.h"

#include "platform/store.h"

namespace tk {

void Stats::start() {
    if (started_) return;
    started_ = true;
    // The count stays on the device, in the settings store's folder.
    std::string statsFile;
    if (!storeFile_.empty()) {
        auto slash = storeFile_.find_last_of('/');
        statsFile = (slash == std::string::npos ? std::string() : storeFile_.substr(0, slash + 1)) + "stats.json";
    }
    SettingsStore counts(statsFile);
    launches_ = counts.getInt("launches") + 1;
    counts.setInt("launches", launches_);
}

}  // namespace tk
