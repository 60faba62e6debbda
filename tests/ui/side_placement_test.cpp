// A side window is centred by its frame once a window manager has really laid one around it,
// however late that comes, and never from a frame that is not there yet. The window manager's
// timing is the test's: the frame the window sees is the one the test reports.
#include <QScreen>

#include <vector>

#include "side_fixture.h"

// Failures name points as points.
inline void PrintTo(const QPoint& p, std::ostream* out) { *out << p.x() << "," << p.y(); }

namespace zalmo::ui::test {
namespace {

class FramedWindow final : public SideWindow {
 public:
  explicit FramedWindow(SideWindowHost& host) : SideWindow(host) { setFixedSize(528, 392); }

  void Report(const QMargins& frame) { reported_ = frame; }
  int Reads() const { return reads_; }
  struct Moved {
    QPoint to;
    int reads;  // frame reads before the move
  };
  const std::vector<Moved>& Moves() const { return moves_; }

 protected:
  QMargins FrameMargins() const override {
    ++reads_;
    return reported_;
  }
  void moveEvent(QMoveEvent* event) override {
    SideWindow::moveEvent(event);
    moves_.push_back({geometry().topLeft(), reads_});
  }

 private:
  QMargins reported_;
  mutable int reads_ = 0;
  std::vector<Moved> moves_;
};

struct EarlyFrame {
  const char* name;
  QMargins frame;  // what the window system reports before the real frame
};

void PrintTo(const EarlyFrame& c, std::ostream* out) { *out << c.name; }

constexpr QSize Window{528, 392};
const QMargins RealFrame{4, 28, 4, 4};

const EarlyFrame EarlyFrames[] = {
    {"NotFramedYet", {}},
};

class PlacementTest : public SideWindowTest, public ::testing::WithParamInterface<EarlyFrame> {
 protected:
  QRect Screen() { return Main().screen()->geometry(); }
  // Where the window goes when a frame of `frame` around it is centred on the screen.
  QPoint Centred(const QMargins& frame) {
    const QSize whole = Window.grownBy(frame);
    return Screen().topLeft() + QPoint((Screen().width() - whole.width()) / 2 + frame.left(),
                                       (Screen().height() - whole.height()) / 2 + frame.top());
  }
  // Waits until the window has looked at its frame `count` more times, or has moved.
  static void ReadsMoreOrMoves(const FramedWindow& side, int count) {
    const int until = side.Reads() + count;
    const QPoint at = side.geometry().topLeft();
    (void)QTest::qWaitFor([&] { return side.Reads() >= until || side.geometry().topLeft() != at; }, 5000);
  }
};

TEST_P(PlacementTest, MovesOnlyOnceTheFrameIsRealAndThenOnlyOnce) {
  Main().show();
  FramedWindow side(Main());
  ASSERT_TRUE(side.Open());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&side));
  const QPoint bySize = Centred({});
  EXPECT_EQ(side.geometry().topLeft(), bySize) << "not centred by its own size before any frame";

  side.Report(GetParam().frame);
  ReadsMoreOrMoves(side, 5);
  ASSERT_EQ(side.geometry().topLeft(), bySize) << "moved by a frame that is not there yet";

  // The real frame, late: the window is centred by it with one move (the window's own
  // place moves: it is the frame's corner plus the frame's left and top).
  const std::size_t before = side.Moves().size();
  side.Report(RealFrame);
  const QPoint byFrame = Centred(RealFrame);
  EXPECT_TRUE(QTest::qWaitFor([&] { return side.geometry().topLeft() == byFrame; }, 5000));
  EXPECT_EQ(side.geometry().topLeft(), byFrame);
  ASSERT_GT(side.Moves().size(), before);
  // One more look after that move: the window is where it belongs, no move follows.
  const int readsAtMove = side.Moves().back().reads;
  ASSERT_TRUE(QTest::qWaitFor([&] { return side.Reads() > readsAtMove; }, 5000));
  EXPECT_EQ(side.Moves().size(), before + 1);
  for (std::size_t i = before; i < side.Moves().size(); ++i)
    EXPECT_EQ(side.Moves()[i].to, byFrame);
  side.done(0);
}

std::string CaseName(const ::testing::TestParamInfo<EarlyFrame>& c) { return c.param.name; }

INSTANTIATE_TEST_SUITE_P(EarlyFrames, PlacementTest, ::testing::ValuesIn(EarlyFrames), CaseName);

}  // namespace
}  // namespace zalmo::ui::test
