#include "vcl/forms.h"

#include <algorithm>
#include <new>

#include "ascii.h"
#include "utf.h"
#include "vcl/form_stream.h"
#include "vcl/property_readers.h"
#include "vcl/widgetset.h"

namespace vcl {
namespace {

// Form resources are named after their class in upper case ("TFORM1").
std::string UpperCaseAscii(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = proclist::AsciiUpper(c);
  return result;
}

int FormCharset(const FormValue& value) {
  if (value.kind == FormValue::Kind::Integer) return FormInteger(value);
  return FormEnum<int>(
      value, {{"DEFAULT_CHARSET", kDefaultCharset}, {"SHIFTJIS_CHARSET", kShiftJisCharset}});
}

TPosition FormPosition(const FormValue& value) {
  return FormEnum<TPosition>(value, {{"poDesigned", TPosition::poDesigned},
                                     {"poDefault", TPosition::poDefault},
                                     {"poScreenCenter", TPosition::poScreenCenter},
                                     {"poMainFormCenter", TPosition::poMainFormCenter}});
}

// The reader of a property that no backend acts on: it checks the value's
// kind with `Read` and drops the value.
template <auto Read>
constexpr auto DropChecked =
    [](TForm& /*form*/, const FormValue& value) { static_cast<void>(Read(value)); };

}  // namespace

bool TPublishedNames::BindField(std::string_view name, TComponent* component) const {
  for (const FieldEntry& field : fields_) {
    if (field.name == name) return field.bind(component);
  }
  return true;
}

std::vector<std::string> TPublishedNames::FieldNames() const {
  std::vector<std::string> result;
  for (const FieldEntry& field : fields_) result.push_back(field.name);
  return result;
}

const TNotifyEvent* TPublishedNames::FindMethod(std::string_view name) const {
  for (const MethodEntry& method : methods_) {
    if (method.name == name) return &method.handler;
  }
  return nullptr;
}

TForm::TForm(TComponent* owner) : TWinControl(owner) {
  application_ = dynamic_cast<TApplication*>(owner);
}

TForm::~TForm() {
  // Peers of the children go before the form's own window. The children
  // themselves are destroyed by the TComponent base, after this form's
  // TWinControl part is gone: they leave their parents here, while whole.
  for (const auto& component : Components()) {
    if (auto* control = dynamic_cast<TControl*>(component.get())) {
      control->SetPeer(nullptr);
      control->SetParent(nullptr);
    }
  }
  SetPeer(nullptr);
}

void TForm::SetCaption(std::u16string_view caption) {
  ChangeCaption(caption_, caption);
}

void TForm::SetClientSize(int width, int height) {
  if (width == clientWidth_ && height == clientHeight_) return;
  clientWidth_ = width;
  clientHeight_ = height;
  AlignControls();
  if (Peer() != nullptr) Peer()->BoundsChanged();
}

void TForm::Show() {
  if (OnShow) {
    if (application_ != nullptr) {
      application_->Dispatch([this] { OnShow(this); });
    } else {
      OnShow(this);
    }
  }
  auto* peer = dynamic_cast<TFormPeer*>(Peer());
  const TSize frame = peer != nullptr ? peer->FrameSize() : TSize{clientWidth_, clientHeight_};
  int left = Left();
  int top = Top();
  const bool isMain = application_ == nullptr || application_->MainForm() == this;
  if (Position == TPosition::poScreenCenter ||
      (Position == TPosition::poMainFormCenter && isMain)) {
    const TRect desktop = application_ != nullptr ? application_->WidgetSet().DesktopRect()
                                                  : TRect{0, 0, frame.cx, frame.cy};
    left = std::max(desktop.Left, desktop.Left + (desktop.Width() - frame.cx) / 2);
    top = std::max(desktop.Top, desktop.Top + (desktop.Height() - frame.cy) / 2);
  }
  SetBounds(left, top, frame.cx, frame.cy);
  if (peer != nullptr) peer->Show();
}

void TForm::Close() {
  if (application_ != nullptr && application_->MainForm() == this) application_->Terminate();
}

bool TForm::ReadProperty(std::string_view path, const FormValue& value) {
  static constexpr PropertyEntry<TForm> kProperties[] = {
      {"Caption", StoreField<&TForm::caption_, FormString>},
      {"ClientWidth", StoreField<&TForm::clientWidth_, FormInteger>},
      {"ClientHeight", StoreField<&TForm::clientHeight_, FormInteger>},
      {"Font.Name",
       [](TForm& form, const FormValue& name) { form.FormFont.Name = FormString(name); }},
      {"Font.Charset",
       [](TForm& form, const FormValue& charset) { form.FormFont.Charset = FormCharset(charset); }},
      {"Font.Height",
       [](TForm& form, const FormValue& height) { form.FormFont.Height = FormInteger(height); }},
      {"Font.Color",
       [](TForm& form, const FormValue& color) { form.FormFont.Color = FormColor(color); }},
      {"Font.Style",
       [](TForm& form, const FormValue& style) {
         ReadFormFlags(style, "Font.Style", "font style", form.FormFont,
                       {{"fsBold", &TFont::Bold},
                        {"fsItalic", &TFont::Italic},
                        {"fsUnderline", &TFont::Underline},
                        {"fsStrikeOut", &TFont::StrikeOut}});
       }},
      {"BorderIcons",
       [](TForm& form, const FormValue& icons) {
         ReadFormFlags(icons, "BorderIcons", "border icon", form.BorderIcons,
                       {{"biSystemMenu", &TBorderIcons::SystemMenu},
                        {"biMinimize", &TBorderIcons::Minimize},
                        {"biMaximize", &TBorderIcons::Maximize},
                        {"biHelp", &TBorderIcons::Help}});
       }},
      {"Position", StoreField<&TForm::Position, FormPosition>},
      // What the form designer writes into every form description and no
      // backend acts on: the window is laid out in pixels at the size the
      // description gives and never rescaled for the screen (Scaled,
      // PixelsPerInch and TextHeight are the designer's scaling record), and
      // the form itself never scrolls (the list in it scrolls its own rows).
      // The description keeps them so that it stays what the designer wrote.
      {"Scaled", DropChecked<FormBoolean>},
      {"HorzScrollBar.Visible", DropChecked<FormBoolean>},
      {"VertScrollBar.Visible", DropChecked<FormBoolean>},
      {"PixelsPerInch", DropChecked<FormInteger>},
      {"TextHeight", DropChecked<FormInteger>},
  };
  return ReadTableProperty(kProperties, *this, path, value) ||
         TWinControl::ReadProperty(path, value);
}

TApplication::TApplication(TWidgetSet& widgetSet) : TComponent(nullptr), widgetSet_(&widgetSet) {}

TApplication::~TApplication() {
  widgetSet_->Finalize(*this);
}

void TApplication::Initialize() {
  widgetSet_->Initialize(*this);
  if (Title.empty()) Title = TitleFromExecutablePath(widgetSet_->ExecutablePath());
}

void TApplication::FormCreated(TForm& form) {
  form.application_ = this;
  const std::string text = widgetSet_->LoadFormResource(UpperCaseAscii(form.ClassName()));
  form.ReadForm(text, UpperCaseAscii(form.ClassName()));
  if (mainForm_ == nullptr) mainForm_ = &form;
  widgetSet_->CreatePeers(form);
}

void TApplication::Run() {
  if (mainForm_ == nullptr) return;
  terminated_ = false;
  mainForm_->Show();
  if (!terminated_) widgetSet_->RunMessageLoop(*this);
}

void TApplication::Terminate() {
  if (terminated_) return;
  terminated_ = true;
  widgetSet_->QuitMessageLoop();
}

void TApplication::Dispatch(const std::function<void()>& handler) noexcept {
  try {
    handler();
  } catch (const std::exception& error) {
    HandleException(error);
  }
}

void TApplication::HandleException(const std::exception& error) noexcept {
  try {
    String title = Title;
    if (title.empty()) title = TitleFromExecutablePath(widgetSet_->ExecutablePath());
    widgetSet_->ShowErrorMessage(title, ErrorReportText(error));
  } catch (...) {
    // The report itself failed (out of memory while building it): there is
    // nothing left to tell the user with, and the window must stay up.
  }
}

TApplication* ApplicationOf(TControl& control) {
  const auto* form = dynamic_cast<const TForm*>(&control.TopParent());
  return form != nullptr ? form->Application() : nullptr;
}

void DispatchUserEvent(TControl& control, const std::function<void()>& handler) {
  if (TApplication* application = ApplicationOf(control)) {
    application->Dispatch(handler);
  } else {
    handler();
  }
}

String ErrorReportText(const std::exception& error) {
  String text;
  if (const auto* exception = dynamic_cast<const Exception*>(&error)) {
    text = exception->Message();
  } else if (dynamic_cast<const std::bad_alloc*>(&error) != nullptr) {
    text = u"Out of memory";
  } else {
    text = proclist::Utf8ToUtf16(error.what());
  }
  if (!text.empty() && text.back() > u'.') text.push_back(u'.');
  return text;
}

String TitleFromExecutablePath(std::u16string_view executablePath) {
  const std::size_t slash = executablePath.find_last_of(u"/\\");
  std::u16string_view name =
      slash == std::u16string_view::npos ? executablePath : executablePath.substr(slash + 1);
  return String(name.substr(0, name.find(u'.')));
}

}  // namespace vcl
