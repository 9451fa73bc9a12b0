// The program's own main() with what fails at its start put in: this file
// stands in for the embedded form descriptions and for the process's widget
// set. What fails is chosen by PROCLIST_START_FAILURE:
//   form       the form description has a property TForm1 does not know;
//   initialize the widget set fails while it starts, before Qt has started.
// The error report's message box is written to the standard output
// ("message box: TITLE | TEXT") instead of waiting for a user.
#include <QApplication>
#include <QMessageBox>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "vcl/embedded_forms.h"
#include "vcl/forms.h"
#include "vcl/qt/qt_widget_set.h"

namespace vcl {
namespace {

std::string_view Failure() {
  const char* failure = std::getenv("PROCLIST_START_FAILURE");
  return failure != nullptr ? failure : "";
}

constexpr std::string_view kBrokenForm =
    "Form1: TForm1 {\n"
    "  Caption = \"Form1\"\n"
    "  ClientHeight = 197\n"
    "  Colour = clBtnFace\n"
    "}\n";

// The Qt widget set, but for a failure put into its start.
class StartUpWidgetSet final : public TWidgetSet {
 public:
  StartUpWidgetSet() {
    qt_.SetMessageBoxInterceptor([](QMessageBox& box) {
      const bool critical = box.icon() == QMessageBox::Critical &&
                            box.standardButtons() == QMessageBox::Ok &&
                            box.textFormat() == Qt::PlainText;
      std::printf("message box%s: %s | %s\n", critical ? "" : " (not an error box)",
                  box.windowTitle().toUtf8().constData(), box.text().toUtf8().constData());
      std::fflush(stdout);
    });
  }

  void Initialize(TApplication& application) override {
    if (Failure() == "initialize") throw Exception(u"The locale cannot be read");
    qt_.Initialize(application);
  }
  void Finalize(TApplication& application) override { qt_.Finalize(application); }
  String ExecutablePath() override { return qt_.ExecutablePath(); }
  std::string LoadFormResource(std::string_view name) override {
    return qt_.LoadFormResource(name);
  }
  void CreatePeers(TForm& form) override { qt_.CreatePeers(form); }
  TRect DesktopRect() override { return qt_.DesktopRect(); }
  void RunMessageLoop(TApplication& application) override { qt_.RunMessageLoop(application); }
  void QuitMessageLoop() override { qt_.QuitMessageLoop(); }
  void ShowErrorMessage(const String& title, const String& text) override {
    qt_.ShowErrorMessage(title, text);
  }

 private:
  qt::QtWidgetSet qt_;
};

}  // namespace

std::string_view FindEmbeddedForm(std::string_view name) {
  if (name != "TFORM1") return {};
  // With no failure asked for there is no form: start-up fails all the same.
  return Failure() == "form" ? kBrokenForm : std::string_view();
}

TWidgetSet& PlatformWidgetSet() {
  static StartUpWidgetSet widgetSet;
  return widgetSet;
}

}  // namespace vcl
