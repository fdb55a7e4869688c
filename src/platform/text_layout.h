// Line breaking for UTF-8 text, shared by every text drawer. Knows nothing
// of fonts: the caller passes a measure function.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace tk {

// "\r\n" and lone "\r" become "\n".
std::string normaliseLineBreaks(const std::string& utf8);

// Splits text into lines no wider than maxWidth (when wrap is set). Breaks
// may fall between any two CJK characters and at spaces in Latin text;
// closing punctuation such as "，。！？、；：）」』" never starts a line: it
// stays with the character before it. Explicit "\n" always breaks.
std::vector<std::string> layoutLines(const std::string& utf8, int maxWidth, bool wrap,
                                     const std::function<int(const std::string&)>& measure);

}  // namespace tk
