// What the list's font draws, as Qt draws it: the font itself or, for a
// character it lacks, the fallback face Qt picks for it. A character that
// no face draws would come out as the font's missing-glyph box, one box for
// every such character, so the display copy writes it as an escape
// instead (vcl/display_text.h). Each answer is found once per code point
// and kept: a list asks for the same few characters row after row, and
// laying a character out costs far more than the lookup.
#pragma once

#include <QFont>
#include <unordered_map>

#include "vcl/display_text.h"

namespace vcl::qt {

class FontCoverage final : public DrawableCharacters {
 public:
  explicit FontCoverage(const QFont& font) : font_(font) {}

  bool CanDraw(char32_t codePoint) const override;

 private:
  bool Find(char32_t codePoint) const;

  QFont font_;
  mutable std::unordered_map<char32_t, bool> known_;
};

}  // namespace vcl::qt
