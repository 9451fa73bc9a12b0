// What the list's font draws, as GDI draws it: a character that the font
// has no glyph for comes out as its missing-glyph box, one box for every
// such character, so the display copy writes it as an escape instead
// (vcl/display_text.h). The font is asked once per character, through a
// memory device context of its own that holds the font, and the answer
// kept: a list asks for the same few characters row after row.
//
// GDI tells glyphs of the Basic Multilingual Plane only (GetGlyphIndicesW
// takes code units, not surrogate pairs): a supplementary character is
// taken to draw, as the display rule takes every character to draw where
// it has no view's font to ask.
#pragma once

#include <bitset>
#include <memory>
#include <type_traits>

#include "vcl/display_text.h"
#include "vcl/win32/unique_handles.h"
#include "vcl/win32/win32_api.h"

namespace vcl::win32 {

class GlyphCoverage final : public DrawableCharacters {
 public:
  // `font` is the list's; it outlives this object.
  explicit GlyphCoverage(HFONT font);

  bool CanDraw(char32_t codePoint) const override;

 private:
  struct DcDeleter {
    void operator()(HDC dc) const noexcept { DeleteDC(dc); }
  };
  using UniqueDc = std::unique_ptr<std::remove_pointer_t<HDC>, DcDeleter>;

  static constexpr std::size_t kUnits = 0x10000;

  UniqueDc dc_;
  SelectedObject font_;  // after the context: the font leaves it first
  mutable std::bitset<kUnits> asked_;
  mutable std::bitset<kUnits> drawable_;
};

}  // namespace vcl::win32
