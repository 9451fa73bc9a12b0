#include "vcl/win32/glyph_coverage.h"

namespace vcl::win32 {

GlyphCoverage::GlyphCoverage(HFONT font)
    : dc_(CreateCompatibleDC(nullptr)), font_(dc_.get(), font) {}

bool GlyphCoverage::CanDraw(char32_t codePoint) const {
  if (codePoint >= kUnits) return true;
  if (!asked_[codePoint]) {
    const auto unit = static_cast<wchar_t>(codePoint);
    WORD glyph = 0xFFFF;
    // Without a context (none could be made) nothing can be told, and the
    // character is taken to draw, as where no font is asked at all.
    const bool found = dc_ == nullptr || (GetGlyphIndicesW(dc_.get(), &unit, 1, &glyph,
                                                           GGI_MARK_NONEXISTING_GLYPHS) == 1 &&
                                          glyph != 0xFFFF);
    asked_[codePoint] = true;
    drawable_[codePoint] = found;
  }
  return drawable_[codePoint];
}

}  // namespace vcl::win32
