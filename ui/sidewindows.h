// The main window's five side windows, owned in one place and made when first needed.
#pragma once

#include <memory>

namespace zalmo::ui {

class SideWindowHost;
class THelp;
class TOpt;
class TCham;
class TPName;
class TForm2;

// None is seen at start-up, so none is made then: the first time one is needed, all five are
// made together, and they live as long as their owner.
class SideWindows {
 public:
  explicit SideWindows(SideWindowHost& host);
  ~SideWindows();
  SideWindows(const SideWindows&) = delete;
  SideWindows& operator=(const SideWindows&) = delete;

  // Makes the five windows the first time; later calls change nothing.
  void Make();

  // Each window, or nullptr before the first Make().
  THelp* Help() const { return help_.get(); }
  TOpt* Opt() const { return opt_.get(); }
  TCham* Cham() const { return cham_.get(); }
  TPName* PName() const { return pname_.get(); }
  TForm2* Form2() const { return form2_.get(); }

 private:
  SideWindowHost& host_;
  std::unique_ptr<THelp> help_;
  std::unique_ptr<TOpt> opt_;
  std::unique_ptr<TCham> cham_;
  std::unique_ptr<TPName> pname_;
  std::unique_ptr<TForm2> form2_;
};

}  // namespace zalmo::ui
