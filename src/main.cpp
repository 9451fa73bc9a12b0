// proclist: start-up. Lets the platform set itself up, creates the main
// window from its form resource and runs the message loop until the window
// is closed.
#include "Unit1.h"
#include "platform_hooks.h"
#include "vcl/forms.h"

int main() {
  // First, while the program has one thread.
  proclist::PlatformStartUp();
  vcl::TApplication& application = vcl::Application();
  application.Initialize();
  application.MainFormOnTaskBar = true;
  application.CreateForm(Form1);
  application.Run();
  return 0;
}
