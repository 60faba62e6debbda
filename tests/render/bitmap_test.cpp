/*
 * Checks the conversion of a BGR colour to a pixel, then a Bitmap's black start, its empty sizes
 * and its separate pixels after copy, move and assignment.
 */
#include "render/bitmap.h"

#include <gtest/gtest.h>

#include <utility>

#include "tests/render/support.h"

namespace zalmo::render {
namespace {

using namespace fixture;

TEST(ToPixel, SwapsRedAndBlueIntoAnOpaqueWord) {
  struct Case {
    BgrColor in;
    Pixel out;
  };
  // The low input byte is red and moves to bits 16 to 23: 0x00631465 gives 0xFF651463, with green
  // 0x14 staying put. The top byte comes out as FF whether it went in as 00 or FF.
  const Case cases[] = {
      {0x00000000, 0xFF000000}, {0x000000FF, 0xFFFF0000}, {0x0000FF00, 0xFF00FF00},
      {0x00FF0000, 0xFF0000FF}, {0x00631465, 0xFF651463}, {0xFF123456, 0xFF563412},
  };
  for (const Case& c : cases) EXPECT_EQ(ToPixel(c.in), c.out) << std::hex << c.in;
}

TEST(Bitmap, StartsBlackAndTreatsNonPositiveSizesAsEmpty) {
  const Bitmap b(3, 2);
  EXPECT_EQ(b.Pixels().size(), 6u);
  EXPECT_EQ(CountPixels(b, Black), 6);
  EXPECT_TRUE(Bitmap(0, 5).Empty());
  EXPECT_TRUE(Bitmap(4, -1).Empty());
}

// The well picture's size, the grid's and a small picture: each starts black, and a copy or a
// move keeps its own pixels.
TEST(Bitmap, LargeAndSmallAreBlackWritableAndCopiedApart) {
  for (const auto& [w, h] : {std::pair{519, 583}, std::pair{305, 500}, std::pair{40, 46}}) {
    SCOPED_TRACE(w);
    Bitmap b(w, h);
    EXPECT_EQ(CountPixels(b, Black), w * h);
    const Pixel red = ToPixel(Red);
    b.Row(h - 1)[w - 1] = red;
    Bitmap copy = b;
    copy.Row(0)[0] = red;
    EXPECT_EQ(b.At(0, 0), Black);
    EXPECT_EQ(copy.At(w - 1, h - 1), red);
    Bitmap moved = std::move(copy);
    EXPECT_EQ(moved.At(0, 0), red);
    b = moved;
    // Before the assignment b had one red pixel, the last; two now show that it took over the
    // first one as well.
    EXPECT_EQ(CountPixels(b, red), 2);
  }
}

}  // namespace
}  // namespace zalmo::render
