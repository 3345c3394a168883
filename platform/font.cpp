#include "font.h"

#include <QFont>
#include <QFontMetrics>
#include <QFontMetricsF>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// How often each lowercase letter and the space occur in English text, per
// thousand characters: the classic definition of a font's average character
// width weighs the glyphs' advances by them.
constexpr std::pair<char, int> letterFrequencies[] = {
    {'a', 64}, {'b', 14}, {'c', 27}, {'d', 35}, {'e', 100}, {'f', 20}, {'g', 14}, {'h', 42}, {'i', 63},
    {'j', 3},  {'k', 6},  {'l', 35}, {'m', 20}, {'n', 56},  {'o', 56}, {'p', 17}, {'q', 4},  {'r', 49},
    {'s', 56}, {'t', 71}, {'u', 31}, {'v', 10}, {'w', 18},  {'x', 3},  {'y', 18}, {'z', 2},  {' ', 166},
};

double averageCharWidth(const QFont& font)
{
    const QFontMetricsF metrics(font);
    double sum = 0;
    for (const auto& [letter, weight] : letterFrequencies)
        sum += weight * metrics.horizontalAdvance(QLatin1Char(letter));
    return sum / 1000;
}

}  // namespace

TFont::TFont(const char* face, int height, int width) : Font(std::make_unique<QFont>(QString::fromLatin1(face)))
{
    Font->setWeight(QFont::Normal);
    // Qt sizes a font by its em; a TFont is asked for by its whole cell
    // (ascent plus descent) and its average character width: scale the em
    // until the cell fits, then stretch to the width.
    Font->setPixelSize(height);
    const int cell = QFontMetrics(*Font).height();
    Font->setPixelSize(std::max(1, static_cast<int>(std::lround(double(height) * height / cell))));
    const double average = averageCharWidth(*Font);
    Font->setStretch(std::clamp(static_cast<int>(std::lround(100.0 * width / average)), 1, 4000));
}

TFont::~TFont() = default;
