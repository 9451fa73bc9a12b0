#include "vcl/qt/appearance.h"

#include <QStringList>
#include <array>

#include "vcl/qt/qt_text.h"

using namespace Qt::StringLiterals;

namespace vcl::qt {
namespace {

struct SystemColorRole {
  int index;  // the Windows system colour number the form descriptions use
  QPalette::ColorRole role;
};

constexpr std::array kSystemColorRoles{
    SystemColorRole{1, QPalette::Window},            // COLOR_BACKGROUND
    SystemColorRole{5, QPalette::Base},              // COLOR_WINDOW
    SystemColorRole{6, QPalette::Shadow},            // COLOR_WINDOWFRAME
    SystemColorRole{8, QPalette::WindowText},        // COLOR_WINDOWTEXT
    SystemColorRole{13, QPalette::Highlight},        // COLOR_HIGHLIGHT
    SystemColorRole{14, QPalette::HighlightedText},  // COLOR_HIGHLIGHTTEXT
    SystemColorRole{15, QPalette::Button},           // COLOR_BTNFACE
    SystemColorRole{16, QPalette::Dark},             // COLOR_BTNSHADOW
    SystemColorRole{17, QPalette::PlaceholderText},  // COLOR_GRAYTEXT
    SystemColorRole{18, QPalette::ButtonText},       // COLOR_BTNTEXT
    SystemColorRole{20, QPalette::Light},            // COLOR_BTNHIGHLIGHT
    SystemColorRole{23, QPalette::ToolTipText},      // COLOR_INFOTEXT
    SystemColorRole{24, QPalette::ToolTipBase},      // COLOR_INFOBK
};

}  // namespace

void ApplyColor(const TControl& control, QWidget& widget) {
  if (control.ParentColor) return;
  QPalette palette = widget.palette();
  palette.setColor(QPalette::Window, ToQColor(control.Color, palette));
  widget.setPalette(palette);
  widget.setAutoFillBackground(true);
}

QFont ToQFont(const TFont& font) {
  QFont result(ToQString(font.Name));
  if (font.Height < 0) {
    result.setPixelSize(-font.Height);
  } else if (font.Height > 0) {
    // A positive height includes the internal leading; Qt has no such size,
    // and the character height is the closer of the two.
    result.setPixelSize(font.Height);
  }
  result.setBold(font.Bold);
  result.setItalic(font.Italic);
  result.setUnderline(font.Underline);
  result.setStrikeOut(font.StrikeOut);
  return result;
}

QColor ToQColor(TColor color, const QPalette& palette) {
  if (IsSystemColor(color)) {
    const int index = SystemColorIndex(color);
    for (const SystemColorRole& entry : kSystemColorRoles) {
      if (entry.index == index) return palette.color(entry.role);
    }
    return palette.color(QPalette::Window);
  }
  return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                static_cast<int>((color >> 16) & 0xFF));
}

void InstallFontSubstitutions() {
  // IPAPGothic has the widths of MS PGothic; the others are fallbacks with
  // the same glyph coverage.
  const QStringList proportionalGothic{u"IPAPGothic"_s, u"IPA Pゴシック"_s, u"VL PGothic"_s,
                                       u"Noto Sans CJK JP"_s, u"IPAGothic"_s};
  const QStringList monospacedGothic{u"IPAGothic"_s, u"IPAゴシック"_s, u"VL Gothic"_s,
                                     u"Noto Sans Mono CJK JP"_s};
  QFont::insertSubstitutions(u"ＭＳ Ｐゴシック"_s, proportionalGothic);
  QFont::insertSubstitutions(u"MS PGothic"_s, proportionalGothic);
  QFont::insertSubstitutions(u"ＭＳ ゴシック"_s, monospacedGothic);
  QFont::insertSubstitutions(u"MS Gothic"_s, monospacedGothic);
  QFont::insertSubstitutions(u"MS UI Gothic"_s, proportionalGothic);
}

}  // namespace vcl::qt
