// Forms and the application object.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "vcl/comctrls.h"
#include "vcl/controls.h"
#include "vcl/stdctrls.h"

namespace vcl {

class TApplication;
class TWidgetSet;

enum class TPosition { poDesigned, poDefault, poScreenCenter, poMainFormCenter };

struct TBorderIcons {
  bool SystemMenu = true;
  bool Minimize = true;
  bool Maximize = true;
  bool Help = false;
};

// The published names of a form class: the fields the form reader fills with
// the components it creates, and the handlers it wires to events.
class TPublishedNames {
 public:
  template <class T>
  void Field(std::string name, T*& slot) {
    fields_.push_back({std::move(name), [&slot](TComponent* c) {
                         slot = dynamic_cast<T*>(c);
                         return slot != nullptr;
                       }});
  }
  void Method(std::string name, TNotifyEvent handler) {
    methods_.push_back({std::move(name), std::move(handler)});
  }

  // Binds `component` to the field of its name. False when there is a field
  // of that name but of another class; true when bound or not published.
  bool BindField(std::string_view name, TComponent* component) const;
  std::vector<std::string> FieldNames() const;
  // The handler of that name, or null.
  const TNotifyEvent* FindMethod(std::string_view name) const;

 private:
  struct FieldEntry {
    std::string name;
    std::function<bool(TComponent*)> bind;
  };
  struct MethodEntry {
    std::string name;
    TNotifyEvent handler;
  };
  std::vector<FieldEntry> fields_;
  std::vector<MethodEntry> methods_;
};

// What a form's peer does besides mirroring bounds and caption.
class TFormPeer : public TControlPeer {
 public:
  // The outer size of the window for the current client size.
  virtual TSize FrameSize() = 0;
  // Makes the window visible (it has been placed already).
  virtual void Show() = 0;
};

class TForm : public TWinControl {
 public:
  explicit TForm(TComponent* owner);
  ~TForm() override;

  // The caption is the window title.
  const String& Caption() const { return caption_; }
  void SetCaption(std::u16string_view caption);

  // The form's bounds (Left, Top, Width, Height) are those of its frame; the
  // client area is what its children are laid out in.
  int ClientWidth() const { return clientWidth_; }
  int ClientHeight() const { return clientHeight_; }
  void SetClientSize(int width, int height);
  TRect ClientRect() const override { return {0, 0, clientWidth_, clientHeight_}; }

  TFont FormFont;
  TPosition Position = TPosition::poDefault;
  TBorderIcons BorderIcons;
  TNotifyEvent OnShow;

  // The application that created the form (null for a form made outside
  // TApplication::CreateForm).
  TApplication* Application() const { return application_; }

  // Fires OnShow, then places the form by Position and shows its window.
  // An error raised by OnShow goes to the application's error report and the
  // window is still shown.
  void Show();
  // The user closed the window. Closing the main form ends the application.
  void Close();

  // Reads the form description `text` (named `resourceName` in messages):
  // creates the components, sets the properties, binds the published fields
  // and handlers. Throws EReadError naming the line of anything it does not
  // know.
  void ReadForm(std::string_view text, std::string_view resourceName);

  bool ReadProperty(std::string_view path, const FormValue& value) override;

 protected:
  // A form class names its published fields and handlers here.
  virtual void Publish(TPublishedNames& names) = 0;
  // The controls on a form show its font.
  const TFont* FontForControls() const override { return &FormFont; }

 private:
  friend class TApplication;
  String caption_;
  int clientWidth_ = 0;
  int clientHeight_ = 0;
  TApplication* application_ = nullptr;
};

// The application object: creates the forms, runs the message loop and
// reports the errors that escape event handlers.
class TApplication : public TComponent {
 public:
  explicit TApplication(TWidgetSet& widgetSet);
  // Ends what Initialize started in the widget set (the native windows of
  // the forms first), then the forms.
  ~TApplication() override;
  std::string_view ClassName() const override { return "TApplication"; }

  // Reads the platform's settings (the user's locale) and prepares the
  // widget set.
  void Initialize();

  // Creates a form of class T from the form resource named after its class
  // in upper case ("TFORM1"), stores it in `reference`, and builds its
  // native windows. The first form created is the main form.
  template <class T>
  void CreateForm(T*& reference) {
    T* form = CreateOwned<T>();
    reference = form;
    FormCreated(*form);
  }

  TForm* MainForm() const { return mainForm_; }
  bool MainFormOnTaskBar = false;
  // The report's title; by default the executable's file name up to its
  // first dot.
  String Title;

  // Shows the main form and dispatches messages until it is closed.
  void Run();
  // Ends the message loop (closing the main form calls it).
  void Terminate();
  bool Terminated() const { return terminated_; }

  // Runs an event handler; an error it raises goes to HandleException.
  void Dispatch(const std::function<void()>& handler) noexcept;
  // The default error report: a message box with the error icon, the
  // application's title and ErrorReportText of the error.
  void HandleException(const std::exception& error) noexcept;

  TWidgetSet& WidgetSet() const { return *widgetSet_; }

 private:
  void FormCreated(TForm& form);

  TWidgetSet* widgetSet_;
  TForm* mainForm_ = nullptr;
  bool terminated_ = false;
};

// The application of the form that `control` is or is on: null for a form
// made outside TApplication::CreateForm, or a control on no form.
TApplication* ApplicationOf(TControl& control);

// Runs the handler of a user's action on `control` (a click, closing the
// window) through the Dispatch of ApplicationOf(control), which reports an
// error it raises and carries on. Without an application there is no error
// report to go to, and the handler runs directly.
void DispatchUserEvent(TControl& control, const std::function<void()>& handler);

// The report's text for an error: its message, with a full stop added
// unless the message is empty or already ends in a character at or below '.'.
// A std::bad_alloc reads "Out of memory"; other std::exceptions their what()
// as UTF-8.
String ErrorReportText(const std::exception& error);

// The default title: the file name of `executablePath` up to its first dot
// ("/usr/bin/proclist" -> "proclist", "C:\\x\\proclist.exe" -> "proclist").
String TitleFromExecutablePath(std::u16string_view executablePath);

}  // namespace vcl
