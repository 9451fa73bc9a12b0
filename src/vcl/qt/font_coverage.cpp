#include "vcl/qt/font_coverage.h"

#include <QGlyphRun>
#include <QRawFont>
#include <QString>
#include <QTextLayout>

namespace vcl::qt {

bool FontCoverage::CanDraw(char32_t codePoint) const {
  const auto known = known_.find(codePoint);
  if (known != known_.end()) return known->second;
  const bool drawable = Find(codePoint);
  known_.emplace(codePoint, drawable);
  return drawable;
}

bool FontCoverage::Find(char32_t codePoint) const {
  // The character laid out on its own, as a cell lays out a name: Qt
  // splits the text into runs by the face that draws each part, taking a
  // fallback face for what the font lacks. The character draws when the
  // face of a run holds it; when none does, Qt draws it in the font's own
  // face as the missing glyph (index 0), or, for a script that no face
  // can shape, in a stand-in of its own that draws every character as a
  // box and has no font tables at all. A combining mark on its own may
  // come with a dotted circle that the shaper adds, in a run of its own.
  const char32_t text[] = {codePoint};
  QTextLayout layout(QString::fromUcs4(text, 1), font_);
  layout.beginLayout();
  layout.createLine();
  layout.endLayout();
  for (const QGlyphRun& run : layout.glyphRuns()) {
    const QRawFont face = run.rawFont();
    if (face.fontTable("cmap").isEmpty() || !face.supportsCharacter(static_cast<uint>(codePoint))) {
      continue;
    }
    for (const quint32 glyph : run.glyphIndexes()) {
      if (glyph != 0) return true;
    }
  }
  return false;
}

}  // namespace vcl::qt
