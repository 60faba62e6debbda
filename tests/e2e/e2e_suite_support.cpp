/*
 * Supplies both sides of each comparison: Input and Program drive the real program, while Model
 * plays the same keys by the project's rules and WellPicture draws the well that results. The
 * model cannot foresee a new piece's random colour, so Colours lists the candidates, Expected
 * paints one in, and Learn keeps the one that matched the screen. A piece has to be matched this
 * way before it lands, because Expected recolours falling cubes only.
 */
#include "e2e_suite_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include <unistd.h>

#include "render/well.h"

namespace zalmo::e2e {

// --- pictures ---

Shot FromBitmap(const render::Bitmap& bitmap) {
  Shot shot{bitmap.Width(), bitmap.Height(), {}};
  shot.pixels.reserve(bitmap.Pixels().size());
  // Compare tests whole 32-bit values, so the top byte is made 0xFF: 0x00123456 becomes
  // 0xFF123456.
  for (render::Pixel p : bitmap.Pixels()) shot.pixels.push_back(p | 0xFF000000u);
  return shot;
}

Shot WellPicture(const TPole& pole) {
  // Traced on the first call and reused by later ones.
  static const render::Stencil setka = render::TraceSetka();
  render::Bitmap back(render::PoleBitmapWidth, render::PoleBitmapHeight);
  render::Canvas canvas(back);
  render::DrawWell(canvas, setka, pole);
  return FromBitmap(back);
}

// Counts differing pixels and keeps the position of the first, going row by row. Pictures of
// unequal size count as wholly different: 800 x 600 against an empty one gives 480000, with no
// position set.
Difference Compare(const Shot& a, const Shot& b) {
  Difference d;
  if (a.width != b.width || a.height != b.height) {
    d.count = std::max(a.width * a.height, b.width * b.height);
    return d;
  }
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      if (a.At(x, y) == b.At(x, y)) continue;
      if (d.count++ == 0) {
        d.x = x;
        d.y = y;
      }
    }
  }
  return d;
}

std::filesystem::path ShotsFolder() {
  // An empty E2E_SHOTS counts as unset here.
  if (const char* folder = std::getenv("E2E_SHOTS"); folder && *folder) return folder;
  return std::filesystem::path(E2E_SHOTS_DEFAULT);
}

std::filesystem::path ShotOfThisTest(const std::string& suffix) {
  return ShotsFolder() /
         (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + suffix +
          ".ppm");
}

// --- input ---

bool Input::Xdotool(std::vector<std::string> args) {
  args.insert(args.begin(), "xdotool");
  // DISPLAY points the tool at the test's own server. One call has 30 seconds, which 1200 keys at
  // 25 ms would use up.
  return xscreen::RunTool(args, {.set = {{"DISPLAY", display_}, xscreen::Utf8ForTool}}, 30s);
}

bool Input::Keys(const std::vector<std::string>& keys) {
  std::vector<std::string> args = {"key", "--delay", "25"};
  args.insert(args.end(), keys.begin(), keys.end());
  return Xdotool(args);
}

// The characters get keycodes of their own first, so that no press depends on a keymap that
// xdotool changes under the program's feet.
bool Input::Type(const std::string& utf8) {
  // If binding fails, nothing is typed.
  return server_.BindCharacters(utf8) && Xdotool({"type", "--delay", "40", utf8});
}

bool Input::Click(int x, int y) {
  // Without --sync: it would wait for a motion that never comes when the pointer is there already.
  return Xdotool({"mousemove", std::to_string(x), std::to_string(y), "click", "1"});
}

bool Input::Move(int x, int y) {
  return Xdotool({"mousemove", std::to_string(x), std::to_string(y)});
}

// --- the program ---

Program::Program(const XServer& server, const StartFolder& folder,
                 const std::vector<std::string>& runAs)
    : log_(folder.Path() / "program.log") {
  static const std::string program = ZALMO_PROGRAM;  // copied: gcc 12 warns falsely on the literal
  // runAs is a prefix: ending in "--", it makes the program the command that the tool in front
  // executes. Left empty, the program is started directly.
  std::vector<std::string> command = runAs;
  command.push_back(program);
  process_.Start(command, xscreen::AsAPlayer(server.Name(), folder.Path(), log_));
}

std::string Program::Log() const {
  // A log that cannot be opened reads as an empty string.
  std::ifstream in(log_);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// --- a table the program cannot write ---

UnwritableTable::UnwritableTable(const StartFolder& folder) : folder_(folder.Path()) {
  namespace fs = std::filesystem;
  using fs::perms;
  const fs::path table = folder_ / "Data" / "Sys" / "Cham.zdt";
  const fs::path sys = table.parent_path();
  // Everyone may enter and read the start-up folder; only its owner may write in it.
  const perms readable = perms::owner_all | perms::group_read | perms::group_exec |
                         perms::others_read | perms::others_exec;
  // Another user must be able to reach and read the files for the probes below to succeed. This
  // comes before write permission is taken away, since the loop gives it back to the owner
  // everywhere.
  fs::permissions(folder_, readable);
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder_)) {
    fs::permissions(entry.path(),
                    entry.is_directory() ? readable : perms::owner_read | perms::owner_write |
                                                          perms::group_read | perms::others_read);
  }
  if (geteuid() != 0) {
    // Not the superuser: write protection holds for the test's own user.
    fs::permissions(table, perms::owner_write, fs::perm_options::remove);
    // The folder is closed too, because a writer could otherwise put a new file in the table's
    // place by renaming.
    fs::permissions(sys, perms::owner_write, fs::perm_options::remove);
    return;
  }
  const std::vector<std::string> nobody = {"setpriv", "--reuid=65534", "--regid=65534",
                                           "--clear-groups", "--pdeathsig=KILL", "--"};
  // Runs, for example, "setpriv ... -- test -w table": the prefix goes in front, then "test" goes
  // in right after it.
  const auto asNobody = [&](std::vector<std::string> test) {
    test.insert(test.begin(), nobody.begin(), nobody.end());
    test.insert(test.begin() + static_cast<std::ptrdiff_t>(nobody.size()), "test");
    return xscreen::RunTool(test);
  };
  // The probes that must succeed come first. They show that setpriv works, so a later failure of
  // "-w" means that writing is refused.
  if (OnPath("setpriv") && asNobody({"-x", ZALMO_PROGRAM}) && asNobody({"-r", table.string()}) &&
      !asNobody({"-w", table.string()}) && !asNobody({"-w", sys.string()})) {
    runAs_ = nobody;
    return;
  }
  // The superuser writes any file, except one the file system holds immutable.
  if (OnPath("chattr") && xscreen::RunTool({"chattr", "+i", table.string()})) {
    immutable_ = true;
    return;
  }
  why_ = "the program cannot run as the user nobody over the start-up folder (setpriv), and "
         "the file system does not make the table immutable (chattr +i)";
}

UnwritableTable::~UnwritableTable() {
  namespace fs = std::filesystem;
  const fs::path table = folder_ / "Data" / "Sys" / "Cham.zdt";
  // The flag goes first, since permissions of an immutable file cannot be changed. The calls below
  // take an error code so that the destructor does not throw.
  if (immutable_) xscreen::RunTool({"chattr", "-i", table.string()});
  std::error_code ignored;
  fs::permissions(table.parent_path(), fs::perms::owner_write, fs::perm_options::add, ignored);
  fs::permissions(table, fs::perms::owner_write, fs::perm_options::add, ignored);
}

// --- the rules beside the program ---

Model::Model(const TBlock& shape) {
  // Every entry has the same shape, so whichever one the random source picks, only the colour
  // stays unknown.
  game_.Blocks.fill(shape);
  NewGame(game_, random_);
}

Model::Model(const TBlock& shape, const TGameState& loaded) {
  game_.Blocks.fill(shape);
  StartLoadedGame(game_, loaded);
  // The loaded state carries its piece's colour, so a single candidate is compared.
  colourKnown_ = true;
}

void Model::Key(zalmo::Key key) {
  // Copied before the key, because a changed BasePole is how a landing is noticed.
  const TPole settled = game_.S.BasePole;
  KeyDown(game_, key, random_);
  // A landing makes the well settle: the next piece's colour is not seen yet.
  if (game_.S.BasePole != settled) colourKnown_ = false;
  KeyUp(game_, key);
}

bool Model::PieceShows() const {
  for (std::size_t i = 0; i < game_.S.Pole.Cells.size(); ++i) {
    // A cube present in Pole but absent from BasePole belongs to the falling piece; one present in
    // both has settled.
    if (game_.S.Pole.Cells[i].Count == 1 && game_.S.BasePole.Cells[i].Count == 0) return true;
  }
  return false;
}

// Works on a copy, so trying candidates leaves the model as it was. Settled cubes keep their
// colours.
TPole Model::Expected(int colour) const {
  TPole pole = game_.S.Pole;
  for (std::size_t i = 0; i < pole.Cells.size(); ++i) {
    if (pole.Cells[i].Count == 1 && game_.S.BasePole.Cells[i].Count == 0) {
      pole.Cells[i].Color = static_cast<std::uint8_t>(colour);
    }
  }
  return pole;
}

std::vector<int> Model::Colours() const {
  // With no piece drawn the colour has no effect on the picture, so one candidate is enough.
  if (colourKnown_ || !PieceShows()) return {game_.S.BlockColor};
  return {1, 2, 3, 4, 5};
}

void Model::Learn(int colour) {
  // Without a visible piece a match says nothing about its colour, which therefore stays unknown.
  if (!PieceShows()) return;
  game_.S.Pole = Expected(colour);
  game_.S.BlockColor = static_cast<std::uint8_t>(colour);
  colourKnown_ = true;
}

bool StartWindowManager(Process& manager, XServer& server, const std::string& program,
                        const std::filesystem::path& config) {
  xscreen::StartOptions options{.set = server.Env()};
  // KWin gets its own configuration folder, no compositing and no session bus address, which keeps
  // the desktop's settings and services out of the test.
  if (program == "kwin_x11") {
    options.set.push_back({"XDG_CONFIG_HOME", config.string()});
    options.set.push_back({"KWIN_COMPOSE", "N"});
    options.unset = {"DBUS_SESSION_BUS_ADDRESS"};
    manager.Start({program}, options);
  } else {
    manager.Start({program, "--sm-disable"}, options);
  }
  return xscreen::WaitFor(
      [&] {
        // A started process is not yet managing windows. These are the properties by which a
        // window manager announces itself, so either one ends the wait; false means neither
        // appeared within 20 seconds.
        return !server.Atoms(0, "_NET_SUPPORTING_WM_CHECK").empty() ||
               !server.Atoms(0, "_NET_SUPPORTED").empty();
      },
      20s, 50ms);
}

}  // namespace zalmo::e2e
