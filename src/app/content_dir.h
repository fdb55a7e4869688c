// Where the game reads its content when --content does not say: beside an
// installed program first, then the source tree it was built from, so that
// an installed copy and a build folder both find theirs.
#pragma once
#include <functional>
#include <string>

namespace tk {

struct ContentPlaces {
    std::string programDir;     // the running program's folder; empty when unknown
    std::string besideProgram;  // the installed content, relative to programDir
    std::string builtFrom;      // the source tree's content, an absolute path
};

// `holdsContent` says whether a folder has the game's content in it.
std::string chooseContentDir(const std::string& given, const ContentPlaces& places,
                             const std::function<bool(const std::string& dir)>& holdsContent);

// A folder holds the content when the main scene is in it.
bool holdsMainScene(const std::string& dir);

}  // namespace tk
