// Reading a store file's text into its keys, apart from the file handling.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "platform/store.h"

namespace tk {

struct StoreText {
    std::map<std::string, SettingsStore::Value> values;
    std::vector<std::string> leftOut;  // one line per key left out: which, and why
    bool object = false;               // false: the text is not one JSON object, nothing is taken
    bool damaged = false;              // a key or value the reader refuses was left out
};

StoreText readStoreText(const std::string& text);

// A key or text cut to a length fit for one log line.
std::string shownInLog(const std::string& text);

}  // namespace tk
