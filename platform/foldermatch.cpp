#include "platform/foldermatch.h"

#include <string>

namespace platform {

namespace {

bool isSeparator(char16_t c, PathStyle style) {
    return c == u'/' || (style == PathStyle::Windows && c == u'\\');
}

// Upper case of the letters of the Latin alphabets (ASCII, Latin-1, Latin
// Extended-A), the ones user and folder names are written with here. Every other
// character is compared as it is.
char16_t upperLatin(char16_t c) {
    if (c >= u'a' && c <= u'z')
        return char16_t(c - 0x20);
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
        return char16_t(c - 0x20);
    if (c == 0xFF)
        return 0x178;
    const bool oddIsLower =
        (c >= 0x100 && c <= 0x12F) || (c >= 0x132 && c <= 0x137) || (c >= 0x14A && c <= 0x177);
    const bool evenIsLower = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    if ((oddIsLower && c % 2 == 1) || (evenIsLower && c % 2 == 0))
        return char16_t(c - 1);
    return c;
}

std::u16string comparable(std::u16string_view text, PathStyle style) {
    std::u16string out(text);
    if (style == PathStyle::Windows) {
        for (char16_t& c : out)
            c = c == u'/' ? u'\\' : upperLatin(c);
    }
    return out;
}

} // namespace

bool pathContainsFolder(std::u16string_view path, std::u16string_view folder, PathStyle style) {
    if (folder.empty())
        return false;
    std::u16string needle = comparable(folder, style);
    if (!isSeparator(needle.back(), style))
        needle += style == PathStyle::Windows ? u'\\' : u'/';
    return comparable(path, style).find(needle) != std::u16string::npos;
}

} // namespace platform
