#include "font.h"

#include <QFont>
#include <QFontMetrics>

#include <algorithm>
#include <cmath>

TFont::TFont(const char* face, int height, int width) : Font(std::make_unique<QFont>(QString::fromLatin1(face)))
{
    Font->setWeight(QFont::Normal);
    // Qt sizes a font by its em, the system this program comes from by the
    // whole cell (ascent plus descent) and the average character width:
    // scale the em until the cell fits, then stretch to the width.
    Font->setPixelSize(height);
    const int cell = QFontMetrics(*Font).height();
    Font->setPixelSize(std::max(1, static_cast<int>(std::lround(double(height) * height / cell))));
    const int average = QFontMetrics(*Font).averageCharWidth();
    Font->setStretch(std::clamp(static_cast<int>(std::lround(100.0 * width / average)), 1, 4000));
}

TFont::~TFont() = default;
