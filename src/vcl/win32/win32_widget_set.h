// The Win32 widget set: native windows for the class library's controls,
// the message loop and the error report's message box.
#pragma once

#include "vcl/win32/win32_api.h"

#include <functional>
#include <string>
#include <vector>

#include "vcl/forms.h"
#include "vcl/widgetset.h"
#include "vcl/win32/unique_handles.h"

namespace vcl::win32 {

class FormPeer;

// What the error report asks MessageBoxW to show.
struct ErrorMessageRequest {
  HWND owner = nullptr;
  std::wstring title;
  std::wstring text;
  UINT flags = 0;
};

// Receives the error report's message box instead of the user (for tests).
using ErrorMessageInterceptor = std::function<void(const ErrorMessageRequest&)>;

class Win32WidgetSet final : public TWidgetSet {
 public:
  void Initialize(TApplication& application) override;
  String ExecutablePath() override;
  std::string LoadFormResource(std::string_view name) override;
  void CreatePeers(TForm& form) override;
  TRect DesktopRect() override;
  void RunMessageLoop(TApplication& application) override;
  void QuitMessageLoop() override;
  void ShowErrorMessage(const String& title, const String& text) override;

  // While set, ShowErrorMessage hands its request to `interceptor` instead
  // of showing a message box. Returns the one set before.
  ErrorMessageInterceptor SetErrorMessageInterceptor(ErrorMessageInterceptor interceptor);

  // The font of the model, created once and kept for the process's life.
  HFONT Font(const TFont& font);
  // A new child window identifier.
  int NextControlId() { return nextControlId_++; }

  // The main form's window owns the error report's message box.
  void MainFormWindowCreated(FormPeer& peer) { mainFormPeer_ = &peer; }
  void FormWindowDestroyed(FormPeer& peer);
  HWND MainFormWindow() const;

 private:
  void InitializeCommonControls();
  void CreateChildPeers(TWinControl& parent);

  struct CachedFont {
    TFont key;
    UniqueFont font;
  };
  std::vector<CachedFont> fonts_;
  ErrorMessageInterceptor errorMessageInterceptor_;
  FormPeer* mainFormPeer_ = nullptr;
  int nextControlId_ = 100;  // above the dialog identifiers IDOK, IDCANCEL...
  bool commonControlsReady_ = false;
};

// The process's widget set (PlatformWidgetSet() as its own type).
Win32WidgetSet& WidgetSet();

}  // namespace vcl::win32
