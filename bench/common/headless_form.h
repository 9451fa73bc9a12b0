// The main window with no native windows at all: the form is read from its
// resource as the program reads it, but no control has a peer, so a refresh
// runs the whole model side (snapshot, walk, texts, rows, count label) and
// no view learns of it. The baseline that view costs are measured against.
#pragma once

#include <memory>
#include <string>

#include "Unit1.h"
#include "vcl/forms.h"
#include "vcl/widgetset.h"

namespace proclist::bench {

class NoViewWidgetSet final : public vcl::TWidgetSet {
 public:
  void Initialize(vcl::TApplication&) override {}
  vcl::String ExecutablePath() override { return u"proclist"; }
  std::string LoadFormResource(std::string_view name) override;
  void CreatePeers(vcl::TForm&) override {}
  vcl::TRect DesktopRect() override { return {0, 0, 1024, 768}; }
  void RunMessageLoop(vcl::TApplication&) override {}
  void QuitMessageLoop() override {}
  // A refresh that fails is a broken benchmark, not a figure.
  void ShowErrorMessage(const vcl::String& title, const vcl::String& text) override;
};

// An application of its own with one TForm1 over NoViewWidgetSet.
class HeadlessForm {
 public:
  HeadlessForm();
  TForm1& Form() { return *form_; }
  // What the refresh button does.
  void Refresh() { form_->Button1Click(form_->Button1); }
  int RowCount() const { return form_->ListView1->Items().Count(); }

 private:
  NoViewWidgetSet widgetSet_;
  vcl::TApplication application_{widgetSet_};
  TForm1* form_ = nullptr;
};

}  // namespace proclist::bench
