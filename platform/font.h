#pragma once

#include <memory>

class QFont;

// A font by face name, character cell height and average character width in
// pixels, normal weight and upright. A face the system lacks is replaced by
// its closest match.
class TFont {
public:
    TFont(const char* face, int height, int width);
    ~TFont();
    TFont(const TFont&) = delete;
    TFont& operator=(const TFont&) = delete;

    const QFont& GetFont() const { return *Font; }

private:
    std::unique_ptr<QFont> Font;
};
