// proclist: start-up. Lets the platform set itself up, creates the main
// window from its form resource and runs the message loop until the window
// is closed.
//
// The application object, and with it the form and every window, belongs to
// this function's scope, so that all of the window system's objects end
// before main returns. When the window system ends the process from inside
// the message loop (Qt calls exit() once its display connection is lost),
// none of them runs again after the window system's own state is gone.
#include <exception>

#include "Unit1.h"
#include "platform_hooks.h"
#include "vcl/forms.h"
#include "vcl/widgetset.h"

int main() {
  // First, while the program has one thread.
  proclist::PlatformStartUp();
  vcl::TApplication application(vcl::PlatformWidgetSet());
  try {
    application.Initialize();
    application.MainFormOnTaskBar = true;
    application.CreateForm(Form1);
    application.Run();
  } catch (const std::exception& error) {
    // The window could not be built: say why, the way every other error is
    // reported, and fail.
    application.HandleException(error);
    Form1 = nullptr;
    return 1;
  }
  Form1 = nullptr;
  return 0;
}
