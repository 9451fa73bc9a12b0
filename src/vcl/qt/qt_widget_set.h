// The Qt 6 Widgets backend of the class library: a top-level widget per
// form, a widget per control, Qt's event loop and message box.
//
// The backend runs over the process's QApplication: it creates one in
// Initialize() when there is none (and then owns it, until Finalize()), so
// tests that make their own QApplication can build one widget set after
// another.
#pragma once

#include <QIcon>
#include <QMargins>
#include <functional>
#include <memory>

#include "vcl/widgetset.h"

class QApplication;
class QEventLoop;
class QMessageBox;

namespace vcl::qt {

class QtWidgetSet final : public TWidgetSet {
 public:
  QtWidgetSet();
  ~QtWidgetSet() override;
  QtWidgetSet(const QtWidgetSet&) = delete;
  QtWidgetSet& operator=(const QtWidgetSet&) = delete;

  void Initialize(TApplication& application) override;
  void Finalize(TApplication& application) override;
  String ExecutablePath() override;
  std::string LoadFormResource(std::string_view name) override;
  void CreatePeers(TForm& form) override;
  TRect DesktopRect() override;
  void RunMessageLoop(TApplication& application) override;
  void QuitMessageLoop() override;
  void ShowErrorMessage(const String& title, const String& text) override;

  // For tests: hands each message box, ready to be shown, to `interceptor`
  // instead of running it modally. An empty function restores the real box.
  using MessageBoxInterceptor = std::function<void(QMessageBox&)>;
  void SetMessageBoxInterceptor(MessageBoxInterceptor interceptor);

  // The program's icon, in every size it comes in; read once.
  QIcon ApplicationIcon();

  // The window manager's frame as last seen around a form, for placing
  // forms that are not framed yet.
  QMargins KnownFrameMargins() const { return knownFrameMargins_; }
  void RememberFrameMargins(QMargins margins) { knownFrameMargins_ = margins; }

 private:
  // QApplication keeps references to its argument count and vector. The
  // program reads no command line, so Qt sees only the program's name.
  int argc_ = 1;
  char programName_[sizeof("proclist")] = "proclist";
  char* argv_[2] = {programName_, nullptr};
  std::unique_ptr<QApplication> ownApplication_;
  QEventLoop* runningLoop_ = nullptr;
  MessageBoxInterceptor messageBoxInterceptor_;
  QMargins knownFrameMargins_;
  QIcon applicationIcon_;
};

}  // namespace vcl::qt
