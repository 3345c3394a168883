#pragma once

#include <QFont>
#include <QFontMetricsF>

#include <utility>

// A font's average character width as classically defined: the advances of
// the lowercase letters and the space, weighed by how many of each a
// thousand characters of English text hold.
inline double AverageCharWidth(const QFont& font)
{
    constexpr std::pair<char, int> weights[] = {
        {'a', 64}, {'b', 14}, {'c', 27}, {'d', 35}, {'e', 100}, {'f', 20}, {'g', 14}, {'h', 42}, {'i', 63},
        {'j', 3},  {'k', 6},  {'l', 35}, {'m', 20}, {'n', 56},  {'o', 56}, {'p', 17}, {'q', 4},  {'r', 49},
        {'s', 56}, {'t', 71}, {'u', 31}, {'v', 10}, {'w', 18},  {'x', 3},  {'y', 18}, {'z', 2},  {' ', 166},
    };
    const QFontMetricsF metrics(font);
    double sum = 0;
    for (const auto& [letter, weight] : weights)
        sum += weight * metrics.horizontalAdvance(QLatin1Char(letter));
    return sum / 1000;
}
