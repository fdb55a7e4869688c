// The well-formedness walk of picture files, before any decoder sees them.
#include "platform/picture_check.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace tk {

namespace {

// ---------- PNG ----------

uint32_t bigEndian32(const std::string& b, size_t at) {
    // Each byte goes through unsigned char first: where char is signed, 0xFF would widen to
    // 0xFFFFFFFF and spoil the other three. The bytes 00 00 01 00 give 256. The caller makes sure
    // that four bytes are there.
    return (static_cast<uint32_t>(static_cast<unsigned char>(b[at])) << 24) |
           (static_cast<uint32_t>(static_cast<unsigned char>(b[at + 1])) << 16) |
           (static_cast<uint32_t>(static_cast<unsigned char>(b[at + 2])) << 8) |
           static_cast<uint32_t>(static_cast<unsigned char>(b[at + 3]));
}

// Entry n is what eight single-bit steps make of the byte n, with the reflected CRC-32 polynomial,
// so crc32 can take a whole byte at a time. Built on the first call and kept.
const std::array<uint32_t, 256>& crcTable() {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    return table;
}

// The CRC-32 that PNG puts after each chunk, over its type and data.
uint32_t crc32(const std::string& b, size_t from, size_t count) {
    const auto& t = crcTable();
    // Starting from all ones and inverting at the end are part of the PNG checksum; without either
    // one, no stored CRC would match.
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = from; i < from + count; ++i) c = t[(c ^ static_cast<unsigned char>(b[i])) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The pairs that PNG allows. Grey (0) takes every depth, a palette index (3) at most 8 bits, and
// the types with several channels a sample only 8 or 16.
bool validDepth(int colourType, int depth) {
    switch (colourType) {
        case 0:
            return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
        case 3:
            return depth == 1 || depth == 2 || depth == 4 || depth == 8;
        case 2:
        case 4:
        case 6:
            return depth == 8 || depth == 16;
        default:
            return false;
    }
}

// Reads all 13 bytes of the IHDR data, so the caller checks the length first. Width and height
// take four bytes each, then come depth, colour type, compression, filter and interlace, one byte
// each. An empty string means no fault.
std::string headerFault(const std::string& b, size_t data) {
    const uint32_t w = bigEndian32(b, data), h = bigEndian32(b, data + 4);
    if (w == 0 || h == 0 || w > kMaxPictureSide || h > kMaxPictureSide)
        return "size " + std::to_string(w) + " x " + std::to_string(h) + " is not 1 to " +
               std::to_string(kMaxPictureSide) + " a side";
    const int depth = static_cast<unsigned char>(b[data + 8]);
    const int colourType = static_cast<unsigned char>(b[data + 9]);
    if (!validDepth(colourType, depth)) return "no such pixel format";
    if (b[data + 10] != 0 || b[data + 11] != 0) return "unknown compression or filter method";
    // 0 is a plain picture, 1 is Adam7 interlacing.
    if (b[data + 12] != 0 && b[data + 12] != 1) return "unknown interlace method";
    return "";
}

// ---------- SVG ----------

constexpr int kMaxSvgDepth = 64;

// ASCII only, so a name that starts with any other letter is refused as malformed.
bool isNameStart(char c) { return isLetter(c) || c == '_' || c == ':'; }
bool isNameChar(char c) { return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool isShape(const std::string& element) {
    static const char* const kShapes[] = {"path", "rect", "circle", "ellipse", "line", "polyline", "polygon"};
    for (const char* s : kShapes)
        if (element == s) return true;
    return false;
}

// The numbers in a path's data or a polygon's points: what the rasteriser
// turns into edges.
size_t numbersIn(const std::string& v) {
    size_t n = 0;
    bool inNumber = false;
    for (char c : v) {
        const bool digit = c >= '0' && c <= '9';
        if (digit && !inNumber) ++n;
        inNumber = digit || c == '.' || (inNumber && (c == 'e' || c == 'E'));
    }
    return n;
}

// The root's width or height as the rasteriser reads it: in pixels at
// 96 dpi, with its arithmetic, so that the size matches to the pixel. A
// percentage leaves the size to the viewBox.
struct RootLength {
    bool known = false, relative = false;
    float px = 0;
};

RootLength rootLength(const std::string& v) {
    RootLength l;
    const char* begin = v.c_str();
    char* end = nullptr;
    const float f = static_cast<float>(std::strtod(begin, &end));
    // No number at the start, as in "auto" or an empty value: `known` stays false and sizeFault
    // refuses it.
    if (end == begin) return l;
    // All that follows the number is the unit. Spaces after it are dropped, but one before it is
    // not, so "10 px" counts as unknown. 72pt gives 72 / 72 * 96 = 96 pixels, and so does 1in.
    std::string unit(end);
    while (!unit.empty() && isSpace(unit.back())) unit.pop_back();
    const float dpi = 96.0f;
    l.known = true;
    if (unit.empty() || unit == "px") l.px = f;
    else if (unit == "pt") l.px = f / 72.0f * dpi;
    else if (unit == "pc") l.px = f / 6.0f * dpi;
    else if (unit == "mm") l.px = f / 25.4f * dpi;
    else if (unit == "cm") l.px = f / 2.54f * dpi;
    else if (unit == "in") l.px = f * dpi;
    else if (unit == "%") l.relative = true;
    else l.known = false;  // em and ex hang on fonts we never set
    return l;
}

// Walks the text once with a single cursor, `i_`. Each reading helper either moves it past what it
// accepted and returns true, or leaves the reason in `fault_` and returns false, which every
// caller passes straight up. run() doesn't reset the cursor or the counters, so a walk serves for
// one run.
class SvgWalk {
public:
    explicit SvgWalk(const std::string& s) : s_(s) {}

    // The size the rasteriser gives the picture untold, once run() found
    // no fault.
    int naturalW() const { return naturalW_; }
    int naturalH() const { return naturalH_; }

    std::string run() {
        // Has to go first: the walk knows the string's full length, but strtod, like any reader of
        // C strings, stops at a NUL and would see a shorter text.
        if (s_.find('\0') != std::string::npos) return "holds a NUL byte";
        // Steps over a UTF-8 byte order mark, which would otherwise count as text before the root.
        if (s_.compare(0, 3, "\xEF\xBB\xBF") == 0) i_ = 3;
        if (!skipMisc(true)) return fault_;
        // When the next character isn't '<', nothing has set `fault_` yet, hence the message of
        // its own.
        if (!at("<") || !element()) return fault_.empty() ? "no root element" : fault_;
        if (!skipMisc(false)) return fault_;
        if (i_ != s_.size()) return "text after the root element";
        return sizeFault();
    }

private:
    // At the very end of the text this compares with an empty rest and gives false. The cursor
    // must never go beyond the end, as compare throws there.
    bool at(const char* lit) const { return s_.compare(i_, std::char_traits<char>::length(lit), lit) == 0; }
    bool bad(const std::string& why) {
        fault_ = why;
        return false;
    }
    void skipSpace() {
        while (i_ < s_.size() && isSpace(s_[i_])) ++i_;
    }
    bool skipPast(const char* end, const char* what) {
        const size_t found = s_.find(end, i_);
        if (found == std::string::npos) return bad(std::string("unclosed ") + what);
        i_ = found + std::char_traits<char>::length(end);
        return true;
    }
    // Comments, processing instructions and (in the prolog) a doctype.
    bool skipMisc(bool prolog) {
        for (;;) {
            skipSpace();
            if (at("<!--")) {
                if (!skipPast("-->", "comment")) return false;
            } else if (at("<?")) {
                if (!skipPast("?>", "processing instruction")) return false;
            } else if (prolog && at("<!DOCTYPE")) {
                // An internal subset could define entities: not in our pictures.
                const size_t close = s_.find('>', i_);
                if (close == std::string::npos) return bad("unclosed doctype");
                // A '[' before the first '>' opens an internal subset. Without any '[', find gives
                // npos, the largest value, and the test passes.
                if (s_.find('[', i_) < close) return bad("a doctype with declarations");
                i_ = close + 1;
            } else {
                return true;
            }
        }
    }
    bool name(std::string& out) {
        if (i_ >= s_.size() || !isNameStart(s_[i_])) return bad("a malformed name at byte " + std::to_string(i_));
        const size_t b = i_;
        while (i_ < s_.size() && isNameChar(s_[i_])) ++i_;
        out = s_.substr(b, i_ - b);
        return true;
    }
    // Reads from just behind the element's name to the end of its tag, and tells by `selfClosing`
    // whether an end tag is still to come.
    bool attributes(bool isRoot, bool& selfClosing) {
        for (;;) {
            // Remembered to notice missing space: in a="1"b="2" the cursor hasn't moved when b is
            // reached, and that is a fault. A tag cut off by the end of the text fails here or in
            // name(), so the loop always ends.
            const size_t before = i_;
            skipSpace();
            if (at("/>")) {
                i_ += 2;
                selfClosing = true;
                return true;
            }
            if (at(">")) {
                ++i_;
                selfClosing = false;
                return true;
            }
            if (i_ == before) return bad("attributes run together at byte " + std::to_string(i_));
            std::string key;
            if (!name(key)) return false;
            skipSpace();
            if (!at("=")) return bad("attribute '" + key + "' without a value");
            ++i_;
            skipSpace();
            if (i_ >= s_.size() || (s_[i_] != '"' && s_[i_] != '\'')) return bad("attribute '" + key + "' not quoted");
            const char quote = s_[i_++];
            // Only the same kind of quote closes the value, so "it's" is a single one.
            const size_t close = s_.find(quote, i_);
            if (close == std::string::npos) return bad("attribute '" + key + "' not closed");
            std::string value = s_.substr(i_, close - i_);
            // XML forbids a bare '<' in an attribute value.
            if (value.find('<') != std::string::npos) return bad("'<' inside attribute '" + key + "'");
            i_ = close + 1;
            if (key == "d" || key == "points") {
                // The sum runs over the whole picture, so many small paths meet the same limit as
                // one huge path.
                pathNumbers_ += numbersIn(value);
                if (pathNumbers_ > kMaxPictureNumbers)
                    return bad("more than " + std::to_string(kMaxPictureNumbers) + " numbers in its paths");
            }
            // Kept for sizeFault, which needs all of them together: viewBox may come before or
            // after width.
            if (isRoot) rootAttributes_.emplace_back(key, value);
        }
    }
    // The root element and everything in it, without recursion.
    bool element() {
        // The names of the elements still open, the innermost last. Nesting costs an entry here
        // rather than a level of the call stack.
        std::vector<std::string> open;
        for (;;) {
            if (at("</")) {
                i_ += 2;
                std::string n;
                if (!name(n)) return false;
                skipSpace();
                if (!at(">")) return bad("malformed end tag </" + n);
                ++i_;
                if (open.back() != n) return bad("</" + n + "> closes <" + open.back() + ">");
                open.pop_back();
            } else if (at("<!--")) {
                if (!skipPast("-->", "comment")) return false;
            } else if (at("<![CDATA[")) {
                // Skipped as a block, because a '<' in there is plain text and must not be read as
                // a tag.
                if (!skipPast("]]>", "CDATA section")) return false;
            } else if (at("<?")) {
                if (!skipPast("?>", "processing instruction")) return false;
            } else if (at("<!")) {
                // Tested after comments and CDATA, which begin with "<!" as well. What is left is
                // a doctype or an entity declaration, say, and those are refused here.
                return bad("a declaration inside the picture");
            } else {
                ++i_;
                std::string n;
                if (!name(n)) return false;
                // Nothing open yet means that this tag is the root.
                const bool isRoot = open.empty();
                if (isRoot && n != "svg") return bad("the root element is <" + n + ">, not <svg>");
                // The counter grows only for shapes, as && stops early for other names. Exactly
                // kMaxPictureShapes of them still pass.
                if (isShape(n) && ++shapes_ > kMaxPictureShapes)
                    return bad("more than " + std::to_string(kMaxPictureShapes) + " shapes");
                bool selfClosing = false;
                if (!attributes(isRoot, selfClosing)) return false;
                if (!selfClosing) open.push_back(n);
                // 64 open elements pass and a 65th fails. A self-closing tag is never pushed, so
                // it adds no depth.
                if (open.size() > kMaxSvgDepth)
                    return bad("elements nested deeper than " + std::to_string(kMaxSvgDepth));
            }
            // Reached when the root's end tag has emptied the list, or at once for a self-closing
            // root.
            if (open.empty()) return true;
            // Text between tags is passed over unread. With no further '<', the innermost open
            // element is the one reported.
            const size_t next = s_.find('<', i_);
            if (next == std::string::npos) return bad("<" + open.back() + "> is never closed");
            i_ = next;
        }
    }
    // The rasteriser takes the size from width and height, or else from
    // the viewBox, or else from the shapes themselves: that last we refuse,
    // as it could be any size at all.
    std::string sizeFault() {
        // 0 stands for "not given"; it can't be mixed up with a given size, since the check below
        // refuses sizes of 0.
        float width = 0, height = 0, viewW = 0, viewH = 0;
        for (const auto& [key, value] : rootAttributes_) {
            std::vector<double> numbers;
            if (key == "width" || key == "height") {
                const RootLength l = rootLength(value);
                if (!l.known) return key + " '" + value + "' is not a length in px, pt, pc, mm, cm, in or %";
                // The side stays 0, so the viewBox decides it.
                if (l.relative) continue;
                numbers.push_back(l.px);
                (key == "width" ? width : height) = l.px;
            } else if (key == "viewBox") {
                const char* p = value.c_str();
                // Four numbers, parted by spaces or commas. Fewer than four leave strtod nothing
                // to read and count as malformed.
                for (int k = 0; k < 4; ++k) {
                    char* end = nullptr;
                    const double d = std::strtod(p, &end);
                    if (end == p) return "a malformed viewBox";
                    numbers.push_back(d);
                    p = end;
                    while (*p == ',' || isSpace(*p)) ++p;
                }
                numbers.erase(numbers.begin(), numbers.begin() + 2);  // the origin may be anything
                // With the origin gone, "0 0 24 16" leaves 24 and 16 at places 0 and 1.
                viewW = static_cast<float>(numbers[0]);
                viewH = static_cast<float>(numbers[1]);
            } else {
                continue;
            }
            // strtod also accepts "inf" and "nan". NaN answers false to both comparisons, so
            // finiteness needs a test of its own.
            for (double d : numbers)
                if (!std::isfinite(d) || d <= 0 || d > kMaxPictureSide)
                    return key + " is not above 0 and at most " + std::to_string(kMaxPictureSide);
        }
        // Each side falls back by itself: width 200 without a height, with viewBox "0 0 100 50",
        // gives 200 x 50.
        const float w = width > 0 ? width : viewW, h = height > 0 ? height : viewH;
        if (w <= 0 || h <= 0) return "no width and height or viewBox on <svg>";
        // Rounded up, so that a part of a pixel still gets a whole one: 24.2 becomes 25.
        naturalW_ = static_cast<int>(std::ceil(w));
        naturalH_ = static_cast<int>(std::ceil(h));
        return "";
    }

    // A reference, not a copy: the text must outlive the walk.
    const std::string& s_;
    size_t i_ = 0;
    std::string fault_;
    size_t shapes_ = 0, pathNumbers_ = 0;
    int naturalW_ = 0, naturalH_ = 0;
    std::vector<std::pair<std::string, std::string>> rootAttributes_;
};

}  // namespace

// Goes through the chunks once, checking lengths, checksums and order, and returns the first fault
// or an empty string. The compressed pixels are not unpacked here.
std::string pngFault(const std::string& b) {
    static const char kSignature[] = "\x89PNG\r\n\x1a\n";
    // The count of 8 leaves out the NUL that ends the literal.
    if (b.size() < 8 || b.compare(0, 8, kSignature, 8) != 0) return "no PNG signature";
    size_t at = 8;
    bool seenHeader = false, seenPalette = false, inData = false, dataDone = false;
    int colourType = -1;
    while (at < b.size()) {
        // 12 bytes is the smallest chunk: length, type and CRC of four bytes each, with no data.
        if (b.size() - at < 12) return "a chunk cut short at byte " + std::to_string(at);
        const uint32_t length = bigEndian32(b, at);
        // Written as a subtraction, which can't wrap because at least 12 bytes are known to
        // remain. Adding `length` to `at` could overflow where size_t has 32 bits.
        if (length > 0x7FFFFFFFu || length > b.size() - at - 12)
            return "a chunk longer than the file at byte " + std::to_string(at);
        const std::string type = b.substr(at + 4, 4);
        for (char c : type)
            if (!isLetter(c)) return "a malformed chunk type at byte " + std::to_string(at);
        // The checksum covers type and data but not the length field, so it starts at `at` + 4 and
        // runs for 4 + length bytes; the stored value follows directly.
        if (crc32(b, at + 4, 4 + length) != bigEndian32(b, at + 8 + length)) return "bad CRC in chunk " + type;
        const size_t data = at + 8;
        // From here on `at` is the start of the next chunk, and `data` still marks this one. For
        // the IHDR at byte 8, data is 16 and the next chunk starts at 16 + 13 + 4 = 33.
        at = data + length + 4;

        if (!seenHeader) {
            // The length must be settled before the header's bytes are read below.
            if (type != "IHDR" || length != 13) return "IHDR is not the first chunk";
            seenHeader = true;
            colourType = static_cast<unsigned char>(b[data + 9]);
            if (std::string why = headerFault(b, data); !why.empty()) return why;
            continue;
        }
        if (type == "IHDR") return "a second IHDR";
        // The first other chunk after an IDAT closes the run for good. IEND passes through here
        // too, so `dataDone` is already true when it asks whether there was any picture data.
        if (inData && type != "IDAT") {
            inData = false;
            dataDone = true;
        }
        if (type == "IDAT") {
            if (dataDone) return "IDAT chunks are not in one run";
            // The palette has to come before the pixels that index it; for the other colour types
            // it isn't required.
            if (colourType == 3 && !seenPalette) return "a palette picture without PLTE";
            inData = true;
        } else if (type == "PLTE") {
            seenPalette = true;
        } else if (type == "IEND") {
            if (!dataDone) return "no IDAT before IEND";
            if (length != 0) return "IEND with data";
            if (at != b.size()) return "bytes after IEND";
            return "";
        } else if (type[0] >= 'A' && type[0] <= 'Z') {
            // A capital first letter marks a chunk that a decoder must understand. Others, such as
            // tEXt, may be ignored and pass.
            return "unknown critical chunk " + type;
        }
    }
    // The chunks ran out without an IEND. The header is missing only if nothing followed the
    // signature, as any other first chunk has already been refused.
    return seenHeader ? "no IEND: the file is cut short" : "no chunks";
}

std::string svgFault(const std::string& bytes) { return SvgWalk(bytes).run(); }

std::string svgFault(const std::string& bytes, int& naturalW, int& naturalH) {
    SvgWalk walk(bytes);
    std::string fault = walk.run();
    // A refused picture reports 0 x 0, even if the walk had got far.
    naturalW = fault.empty() ? walk.naturalW() : 0;
    naturalH = fault.empty() ? walk.naturalH() : 0;
    return fault;
}

}  // namespace tk
