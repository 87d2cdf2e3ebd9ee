#include "runtime/qt/fonts.h"

#include <QFontDatabase>
#include <QStringList>
#include <cmath>
#include <vector>

namespace zeko::qt {

namespace {

// Installed fonts close to each Windows family, best first. A Windows that is not set up for
// Japanese knows the real font by its English name only, so that comes first. IPA fonts are
// Debian's fonts-ipafont; the others cover systems that ship a different Japanese set.
struct Substitute {
  const char* family;
  QStringList replacements;
};

const std::vector<Substitute>& Substitutes() {
  static const std::vector<Substitute> table = {
      {"ＭＳ Ｐゴシック",
       {"MS PGothic", "IPAPGothic", "IPA Pゴシック", "VL PGothic", "Noto Sans CJK JP",
        "Source Han Sans JP", "Takao PGothic", "Droid Sans Fallback"}},
      {"ＭＳ ゴシック",
       {"MS Gothic", "IPAGothic", "IPAゴシック", "VL Gothic", "Noto Sans Mono CJK JP",
        "Takao Gothic", "Droid Sans Fallback"}},
      {"ＭＳ Ｐ明朝",
       {"MS PMincho", "IPAPMincho", "IPA P明朝", "Noto Serif CJK JP", "Takao PMincho"}},
      {"ＭＳ 明朝", {"MS Mincho", "IPAMincho", "IPA明朝", "Noto Serif CJK JP", "Takao Mincho"}},
  };
  return table;
}

}  // namespace

int PixelSize(double points) {
  return static_cast<int>(std::lround(points * 96.0 / 72.0));
}

void InstallFontSubstitutes() {
  for (const Substitute& substitute : Substitutes()) {
    const QString family = QString::fromUtf8(substitute.family);
    // A system that has the real font keeps it.
    if (QFontDatabase::hasFamily(family)) continue;
    if (!QFont::substitutes(family).isEmpty()) continue;
    QFont::insertSubstitutions(family, substitute.replacements);
  }
}

QFont ToQFont(const rt::Font& font, const rt::Font& screenDefault) {
  std::string family = font.family.empty() ? screenDefault.family : font.family;
  if (family.empty()) family = kDefaultFamily;
  double points = font.points > 0 ? font.points : screenDefault.points;
  if (points <= 0) points = kDefaultPoints;

  QFont result(QString::fromStdString(family));
  // Pixels, not points: the layout is in 96-DPI pixels whatever DPI the X server reports, and a
  // scale factor enlarges both alike through the device pixel ratio.
  result.setPixelSize(PixelSize(points));
  result.setStyleHint(QFont::SansSerif);
  return result;
}

}  // namespace zeko::qt
