// Writes the program's icon as a PNG file, the form desktops look for in the
// icon theme.

#include "zorlanda_icon.xpm"

#include <QImage>

#include <cstdio>

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "uso: %s FILE.png\n", argv[0]);
        return 2;
    }
    const QImage icon(zorlanda_icon);
    if (icon.isNull() || !icon.save(argv[1], "PNG")) {
        std::fprintf(stderr, "%s: impossibile scrivere l'icona in %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
