// What a platform backend provides to the class library: native windows for
// a form's controls, the screen, the message loop, the message box and the
// form resources. The backend is chosen at link time: it defines
// PlatformWidgetSet().
#pragma once

#include <string>
#include <string_view>

#include "vcl/controls.h"
#include "vcl/sysutils.h"

namespace vcl {

class TApplication;
class TForm;

class TWidgetSet {
 public:
  virtual ~TWidgetSet() = default;

  // Called by TApplication::Initialize: read the user's locale into
  // FormatSettings() and anything else the platform needs first.
  virtual void Initialize(TApplication& application) = 0;
  // Called by ~TApplication, while its forms still exist: ends what
  // Initialize started, and the forms' native windows with it.
  virtual void Finalize(TApplication& /*application*/) {}
  // The running executable's path (for the default title).
  virtual String ExecutablePath() = 0;
  // The text of the form resource `name` ("TFORM1"). Throws if absent.
  virtual std::string LoadFormResource(std::string_view name) = 0;
  // Creates a peer for the form and for each of its controls.
  virtual void CreatePeers(TForm& form) = 0;
  // The primary screen's rectangle, for centring a form on it.
  virtual TRect DesktopRect() = 0;
  // Dispatches messages until application.Terminate() is called.
  virtual void RunMessageLoop(TApplication& application) = 0;
  // Asks the running message loop to return.
  virtual void QuitMessageLoop() = 0;
  // A modal message box with the error icon and one OK button.
  virtual void ShowErrorMessage(const String& title, const String& text) = 0;
};

TWidgetSet& PlatformWidgetSet();

}  // namespace vcl
