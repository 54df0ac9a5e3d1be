#include "platform/uikit/TextLayout.h"

#include "platform/foundation/Utf8.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include "platform/foundation/MutexLocker.h"

#include <array>
#include <vector>

namespace {

// The fonts text is measured in: the system's sans-serif font, then its Han font.
struct Faces {
    foundation::Mutex mutex;
    bool loaded VELMO_GUARDED_BY(mutex) = false;
    FT_Library freetype VELMO_GUARDED_BY(mutex) = nullptr;
    std::array<FT_Face, 2> regular VELMO_GUARDED_BY(mutex){};
    std::array<FT_Face, 2> bold VELMO_GUARDED_BY(mutex){};
};

// FreeType's objects are not thread-safe, so every use holds the lock.
Faces& faces() {
    static Faces shared;
    return shared;
}

FT_Face faceMatching(FT_Library freetype, const char* pattern) {
    FcPattern* wanted = FcNameParse(reinterpret_cast<const FcChar8*>(pattern));
    if (wanted == nullptr)
        return nullptr;
    FcConfigSubstitute(nullptr, wanted, FcMatchPattern);
    FcDefaultSubstitute(wanted);
    FcResult result = FcResultNoMatch;
    FcPattern* found = FcFontMatch(nullptr, wanted, &result);
    FcPatternDestroy(wanted);
    FT_Face face = nullptr;
    FcChar8* file = nullptr;
    int index = 0;
    if (found != nullptr && FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch) {
        FcPatternGetInteger(found, FC_INDEX, 0, &index);
        if (FT_New_Face(freetype, reinterpret_cast<const char*>(file), index, &face) != 0)
            face = nullptr;
    }
    if (found != nullptr)
        FcPatternDestroy(found);
    return face;
}

void load(Faces& shared) VELMO_REQUIRES(shared.mutex) {
    shared.loaded = true;
    if (FT_Init_FreeType(&shared.freetype) != 0)
        return;
    shared.regular = {faceMatching(shared.freetype, "sans-serif"),
                      faceMatching(shared.freetype, "Noto Sans CJK SC:lang=zh-cn")};
    shared.bold = {faceMatching(shared.freetype, "sans-serif:weight=bold"),
                   faceMatching(shared.freetype, "Noto Sans CJK SC:lang=zh-cn:weight=bold")};
}

bool isHan(char32_t character) {
    return (character >= 0x2E80 && character <= 0x9FFF) || (character >= 0xF900 && character <= 0xFAFF) ||
           (character >= 0xFE30 && character <= 0xFE4F) || (character >= 0xFF00 && character <= 0xFFEF) ||
           (character >= 0x20000 && character <= 0x323AF);
}

// The advance of one character in ems: from the first face that has it, else a full em,
// which is never narrower than what the browser draws.
double advanceInEms(const std::array<FT_Face, 2>& candidates, char32_t character) {
    for (FT_Face face : candidates) {
        if (face == nullptr)
            continue;
        const FT_UInt glyph = FT_Get_Char_Index(face, character);
        FT_Fixed advance = 0;
        if (glyph != 0 && FT_Get_Advance(face, glyph, FT_LOAD_NO_SCALE, &advance) == 0)
            return static_cast<double>(advance) / face->units_per_EM;
    }
    return 1.0;
}

struct Piece {
    double width = 0;
    // The width of its spaces at its end, which may hang past the line's end.
    double trailingSpace = 0;
    std::vector<double> characters;
};

// The text as pieces that a line may not break inside: words with the spaces after them,
// and single Han characters.
std::vector<Piece> piecesOf(std::string_view text, const std::array<FT_Face, 2>& candidates, double size) {
    std::vector<Piece> pieces;
    bool open = false;
    for (std::size_t index = 0; index < text.size();) {
        const char32_t character = foundation::Utf8::next(text, index);
        const double advance = advanceInEms(candidates, character) * size;
        const bool space = character == U' ';
        if (!open || isHan(character) || (!space && pieces.back().trailingSpace > 0)) {
            pieces.emplace_back();
            open = true;
        }
        Piece& piece = pieces.back();
        piece.width += advance;
        piece.characters.push_back(advance);
        if (space)
            piece.trailingSpace += advance;
        if (isHan(character))
            open = false;
    }
    return pieces;
}

} // namespace

int TextLayout::lineCount(std::string_view text, const UIFont& font, double width) {
    if (text.empty())
        return 0;
    Faces& shared = faces();
    foundation::MutexLocker lock(shared.mutex);
    if (!shared.loaded)
        load(shared);
    const auto pieces = piecesOf(text, font.isBold() ? shared.bold : shared.regular, font.pointSize());
    int lines = 1;
    double used = 0;
    for (const Piece& piece : pieces) {
        if (used + piece.width - piece.trailingSpace <= width) {
            used += piece.width;
            continue;
        }
        if (used > 0) {
            ++lines;
            used = 0;
        }
        // A word longer than a line breaks between its characters.
        for (double advance : piece.characters) {
            if (used + advance > width && used > 0) {
                ++lines;
                used = 0;
            }
            used += advance;
        }
    }
    return lines;
}
