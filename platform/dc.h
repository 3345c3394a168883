#pragma once

class QPainter;
class TFont;

struct TRect {
    int left;
    int top;
    int right;
    int bottom;
};

// A device context for painting a window's client area, in pixels from its
// top-left corner.
class TDC {
public:
    explicit TDC(QPainter& painter) : Painter(painter) {}

    void SelectObject(const TFont& font);
    // Draws `length` characters of `text` with their top-left corner at
    // (x, y), in the selected font and the default colours.
    void TextOut(int x, int y, const char* text, int length);

private:
    QPainter& Painter;
};
