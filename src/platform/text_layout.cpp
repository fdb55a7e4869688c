#include "platform/text_layout.h"

#include <cstdint>

namespace tk {

namespace {

// One code point and where its bytes sit in the paragraph. Bytes that are
// not valid UTF-8 become one "character" each, so they survive untouched.
struct Glyph {
    uint32_t cp;
    size_t begin, end;
};

std::vector<Glyph> decode(const std::string& s) {
    std::vector<Glyph> out;
    size_t i = 0;
    while (i < s.size()) {
        const auto b0 = static_cast<unsigned char>(s[i]);
        size_t len = 1;
        uint32_t cp = b0;
        if (b0 >= 0xC2 && b0 <= 0xDF) {
            len = 2;
            cp = b0 & 0x1F;
        } else if (b0 >= 0xE0 && b0 <= 0xEF) {
            len = 3;
            cp = b0 & 0x0F;
        } else if (b0 >= 0xF0 && b0 <= 0xF4) {
            len = 4;
            cp = b0 & 0x07;
        } else if (b0 >= 0x80) {
            len = 0;  // stray continuation or invalid lead byte
        }
        bool ok = len > 0 && i + len <= s.size();
        for (size_t k = 1; ok && k < len; ++k) {
            const auto b = static_cast<unsigned char>(s[i + k]);
            if ((b & 0xC0) != 0x80) ok = false;
            cp = (cp << 6) | (b & 0x3F);
        }
        if (!ok) {
            out.push_back({0xFFFD, i, i + 1});
            ++i;
            continue;
        }
        out.push_back({cp, i, i + len});
        i += len;
    }
    return out;
}

bool isWide(uint32_t c) {
    return (c >= 0x1100 && c <= 0x11FF) ||  // Hangul Jamo
           (c >= 0x2E80 && c <= 0x303F) ||  // radicals, CJK symbols and punctuation
           (c >= 0x3040 && c <= 0x33FF) ||  // kana, bopomofo, compatibility
           (c >= 0x3400 && c <= 0x4DBF) ||  // extension A
           (c >= 0x4E00 && c <= 0x9FFF) ||  // unified ideographs
           (c >= 0xA000 && c <= 0xA4CF) ||  // Yi
           (c >= 0xAC00 && c <= 0xD7AF) ||  // Hangul syllables
           (c >= 0xF900 && c <= 0xFAFF) ||  // compatibility ideographs
           (c >= 0xFE30 && c <= 0xFE4F) ||  // vertical forms
           (c >= 0xFF00 && c <= 0xFFEF) ||  // full-width forms
           (c >= 0x20000 && c <= 0x3FFFF);
}

// Marks that belong to the character before them.
bool isClosing(uint32_t c) {
    switch (c) {
        case ',':
        case '.':
        case '!':
        case '?':
        case ';':
        case ':':
        case ')':
        case ']':
        case '}':
        case 0xFF0C:
        case 0x3002:
        case 0xFF01:
        case 0xFF1F:
        case 0x3001:
        case 0xFF1B:
        case 0xFF1A:  // ，。！？、；：
        case 0xFF09:
        case 0x300D:
        case 0x300F:
        case 0x2026:
        case 0x300B:
        case 0x3009:
        case 0x3011:  // ）」』…》〉】
        case 0x3015:
        case 0xFF3D:
        case 0xFF5D:
        case 0x201D:
        case 0x2019:
        case 0xFF0E:
        case 0x30FC:  // 〕］｝”’．ー
        case 0x2014:  // —
            return true;
        default:
            return false;
    }
}

// Marks that belong to the character after them.
bool isOpening(uint32_t c) {
    switch (c) {
        case 0xFF08:
        case 0x300C:
        case 0x300E:
        case 0x300A:
        case 0x3008:
        case 0x3010:  // （「『《〈【
        case 0x3014:
        case 0xFF3B:
        case 0xFF5B:
        case 0x201C:
        case 0x2018:  // 〔［｛“‘
            return true;
        default:
            return false;
    }
}

bool isSpace(uint32_t c) { return c == ' ' || c == '\t' || c == 0x3000; }

// A break may fall before g[i] (between g[i-1] and g[i]) in ordinary wrapping.
bool softBreakBefore(const std::vector<Glyph>& g, size_t i) {
    const uint32_t prev = g[i - 1].cp, cur = g[i].cp;
    if (isClosing(cur) || isOpening(prev)) return false;
    if (isSpace(cur)) return false;  // spaces hang at the end of the line
    if (isSpace(prev)) return true;
    return isWide(prev) || isWide(cur);
}

// Marks that end a phrase: the place a reader expects a line to end.
bool endsPhrase(uint32_t c) {
    switch (c) {
        case 0xFF0C:
        case 0x3002:
        case 0xFF01:
        case 0xFF1F:
        case 0xFF1B:
        case 0xFF1A:
        case 0x3001:  // ，。！？；：、
            return true;
        default:
            return false;
    }
}

// The last resort inside a run too long for the line: anywhere, except that
// closing marks still stay with what precedes them.
bool hardBreakBefore(const std::vector<Glyph>& g, size_t i) { return !isClosing(g[i].cp); }

class Wrapper {
public:
    Wrapper(const std::string& text, int maxWidth, const std::function<int(const std::string&)>& measure,
            bool preferPhraseEnds, std::vector<std::string>& out)
        : text_(text),
          g_(decode(text)),
          maxWidth_(maxWidth),
          measure_(measure),
          preferPhraseEnds_(preferPhraseEnds),
          out_(out) {}

    void run() {
        if (g_.empty()) {
            out_.emplace_back();
            return;
        }
        // Units: stretches between soft break opportunities.
        std::vector<size_t> starts{0};
        for (size_t i = 1; i < g_.size(); ++i)
            if (softBreakBefore(g_, i)) starts.push_back(i);
        starts.push_back(g_.size());

        size_t lineStart = 0;
        for (size_t u = 0; u + 1 < starts.size(); ++u) {
            const size_t unitEnd = starts[u + 1];
            if (fits(lineStart, unitEnd)) continue;
            const size_t unitStart = starts[u];
            if (trimEnd(lineStart, unitStart) > lineStart) {  // something besides spaces
                const size_t cut = phraseEndBefore(lineStart, unitStart, unitEnd);
                emit(lineStart, cut);
                lineStart = cut;
                if (fits(lineStart, unitEnd)) continue;
            }
            lineStart = splitLongRun(lineStart, unitEnd);
        }
        emit(lineStart, g_.size());
    }

private:
    std::string slice(size_t from, size_t to) const {
        if (from >= to) return {};
        return text_.substr(g_[from].begin, g_[to - 1].end - g_[from].begin);
    }

    // Trailing spaces do not count against the width: they vanish at a break.
    size_t trimEnd(size_t from, size_t to) const {
        while (to > from && isSpace(g_[to - 1].cp)) --to;
        return to;
    }

    bool fits(size_t from, size_t to) const { return measure_(slice(from, trimEnd(from, to))) <= maxWidth_; }

    void emit(size_t from, size_t to) { out_.push_back(slice(from, trimEnd(from, to))); }

    // Where the line [from, to) ends when the unit up to next does not fit:
    // at to, or, when phrase ends are preferred, just after the last phrase
    // end in its second half, if the next line still takes what moves down
    // with the unit.
    size_t phraseEndBefore(size_t from, size_t to, size_t next) const {
        if (!preferPhraseEnds_) return to;
        for (size_t p = to; p > from + (to - from) / 2; --p) {
            if (!endsPhrase(g_[p - 1].cp)) continue;
            if (p == to) return to;
            if (softBreakBefore(g_, p) && fits(p, next)) return p;
        }
        return to;
    }

    // Breaks [from, to) by characters, emitting all full lines; returns the
    // start of the last, unfinished one.
    size_t splitLongRun(size_t from, size_t to) {
        while (!fits(from, to)) {
            // The longest prefix that fits and ends where a hard break may go.
            size_t best = 0;
            for (size_t cut = from + 1; cut < to; ++cut) {
                if (!fits(from, cut)) break;
                if (hardBreakBefore(g_, cut)) best = cut;
            }
            if (best == 0) {
                // Not even one character fits: still take the smallest
                // piece, so every line holds something.
                best = from + 1;
                while (best < to && !hardBreakBefore(g_, best)) ++best;
                if (best == to) return from;
            }
            emit(from, best);
            from = best;
        }
        return from;
    }

    const std::string& text_;
    std::vector<Glyph> g_;
    int maxWidth_;
    const std::function<int(const std::string&)>& measure_;
    bool preferPhraseEnds_;
    std::vector<std::string>& out_;
};

}  // namespace

std::string normaliseLineBreaks(const std::string& utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size(); ++i) {
        if (utf8[i] == '\r') {
            out.push_back('\n');
            if (i + 1 < utf8.size() && utf8[i + 1] == '\n') ++i;
        } else {
            out.push_back(utf8[i]);
        }
    }
    return out;
}

std::vector<std::string> layoutLines(const std::string& utf8, int maxWidth, bool wrap,
                                     const std::function<int(const std::string&)>& measure) {
    const std::string text = normaliseLineBreaks(utf8);
    std::vector<std::string> lines;
    size_t start = 0;
    while (true) {
        const size_t nl = text.find('\n', start);
        const std::string para = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        if (!wrap || para.empty()) {
            lines.push_back(para);
        } else {
            // Lines that end at phrase ends read better, as long as they
            // take no more lines than filling each line does.
            std::vector<std::string> filled, phrased;
            Wrapper(para, maxWidth, measure, false, filled).run();
            if (filled.size() > 1) Wrapper(para, maxWidth, measure, true, phrased).run();
            const auto& best = !phrased.empty() && phrased.size() <= filled.size() ? phrased : filled;
            lines.insert(lines.end(), best.begin(), best.end());
        }
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return lines;
}

}  // namespace tk
