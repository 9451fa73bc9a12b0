// proclist: start-up. Creates the main window from its form resource and
// runs the message loop until the window is closed.
#include "Unit1.h"
#include "vcl/forms.h"

int main() {
  vcl::TApplication& application = vcl::Application();
  application.Initialize();
  application.MainFormOnTaskBar = true;
  application.CreateForm(Form1);
  application.Run();
  return 0;
}
