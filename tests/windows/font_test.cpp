#include "average_char_width.h"
#include "font.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetrics>

namespace {

// Every size the child windows ask for, in the face they ask for, which the
// system has under a metric-compatible name.
TEST(Font, HasTheCellHeightAndTheAverageCharacterWidthAskedFor)
{
    struct Size {
        int height;
        int width;
    };
    for (const Size size : {Size{18, 6}, Size{20, 8}, Size{50, 15}, Size{90, 35}}) {
        SCOPED_TRACE(testing::Message() << size.height << " x " << size.width);
        const TFont font("Times New Roman", size.height, size.width);
        EXPECT_EQ(QFontInfo(font.GetFont()).family(), "Liberation Serif");
        EXPECT_NEAR(QFontMetrics(font.GetFont()).height(), size.height, 1);
        EXPECT_NEAR(AverageCharWidth(font.GetFont()), size.width, 0.5);
    }
}

}  // namespace
