#include "dc.h"

#include "font.h"

#include <QFontMetrics>
#include <QPainter>

void TDC::SelectObject(const TFont& font)
{
    Painter.setFont(font.GetFont());
}

void TDC::TextOut(int x, int y, const char* text, int length)
{
    Painter.drawText(QPoint(x, y + QFontMetrics(Painter.font()).ascent()), QString::fromLatin1(text, length));
}
