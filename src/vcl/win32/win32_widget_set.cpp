/*
 * Builds the native peers for a form's controls and answers what the class library asks of the
 * platform: the executable's path, embedded form data, the desktop's size. CreatePeers makes the
 * form's peer first, then walks down through the panels, handing this widget set to each peer it
 * constructs. The font cache and the pointer to the main form's peer are the state kept here
 * between calls.
 */
#include "vcl/win32/win32_widget_set.h"

#include <memory>

#include "platform_hooks.h"
#include "utf.h"
#include "vcl/win32/button_peer.h"
#include "vcl/win32/form_peer.h"
#include "vcl/win32/label_peer.h"
#include "vcl/win32/list_view_peer.h"
#include "vcl/win32/native_window.h"
#include "vcl/win32/panel_peer.h"
#include "vcl/win32/wide_text.h"
#include "wide_ascii.h"

namespace vcl::win32 {

void Win32WidgetSet::Initialize(TApplication& /*application*/) {
  InitializeCommonControls();
  FormatSettings().ThousandSeparator = proclist::ReadUserThousandSeparator();
}

void Win32WidgetSet::InitializeCommonControls() {
  if (commonControlsReady_) return;
  INITCOMMONCONTROLSEX classes{};
  classes.dwSize = sizeof classes;
  classes.dwICC = ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES;
  InitCommonControlsEx(&classes);
  commonControlsReady_ = true;
}

String Win32WidgetSet::ExecutablePath() {
  // The path can be longer than MAX_PATH; the buffer grows until it fits.
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    // A result cut short returns the buffer's whole size, so only a smaller length is a complete
    // path. The buffer goes from 260 to 520 to 1040 characters; a failed call returns 0 and gives
    // an empty string.
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      return FromWide(path);
    }
    path.resize(path.size() * 2);
  }
}

std::string Win32WidgetSet::LoadFormResource(std::string_view name) {
  HMODULE module = GetModuleHandleW(nullptr);
  const std::wstring resourceName = proclist::AsciiToWide(name);
  HRSRC resource = FindResourceW(module, resourceName.c_str(), RT_RCDATA);
  HGLOBAL loaded = resource != nullptr ? LoadResource(module, resource) : nullptr;
  const void* bytes = loaded != nullptr ? LockResource(loaded) : nullptr;
  // A failure at any step above leaves the later ones null, so this one check covers all three.
  // The data is copied by its size, not up to a NUL, and the locked memory belongs to the module,
  // so nothing is freed.
  if (bytes == nullptr) throw Exception(u"Resource " + FromWide(resourceName) + u" not found");
  return std::string(static_cast<const char*>(bytes), SizeofResource(module, resource));
}

void Win32WidgetSet::CreatePeers(TForm& form) {
  InitializeCommonControls();
  form.SetPeer(std::make_unique<FormPeer>(*this, form));
  CreateChildPeers(form);
}

// Only panels are descended into, after their own peer is set. The first cast that matches
// decides, so a class derived from TButton gets a ButtonPeer; a class that matches none throws,
// and the peers already set stay.
void Win32WidgetSet::CreateChildPeers(TWinControl& parent) {
  // Windows' tab order is the order of the children: create them in the
  // model's tab order.
  for (TControl* child : parent.TabOrderedControls()) {
    if (auto* listView = dynamic_cast<TListView*>(child)) {
      child->SetPeer(std::make_unique<ListViewPeer>(*this, *listView));
    } else if (auto* panel = dynamic_cast<TPanel*>(child)) {
      child->SetPeer(std::make_unique<PanelPeer>(*this, *panel));
      CreateChildPeers(*panel);
    } else if (auto* button = dynamic_cast<TButton*>(child)) {
      child->SetPeer(std::make_unique<ButtonPeer>(*this, *button));
    } else if (auto* label = dynamic_cast<TLabel*>(child)) {
      child->SetPeer(std::make_unique<LabelPeer>(*this, *label));
    } else {
      throw Exception(u"No window for the class " + proclist::AsciiToUtf16(child->ClassName()));
    }
  }
}

TRect Win32WidgetSet::DesktopRect() {
  // Forms are centred by the screen's size, the primary monitor's.
  return {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

HFONT Win32WidgetSet::Font(const TFont& font) {
  for (const CachedFont& cached : fonts_) {
    const TFont& key = cached.key;
    // The seven attributes compared are exactly those CreateFontW receives below, so fonts equal
    // in them share one handle.
    if (key.Name == font.Name && key.Charset == font.Charset && key.Height == font.Height &&
        key.Bold == font.Bold && key.Italic == font.Italic && key.Underline == font.Underline &&
        key.StrikeOut == font.StrikeOut) {
      return cached.font.get();
    }
  }
  // A negative height asks for that character height (without the internal
  // leading), as the form describes it; no scaling for the screen's DPI.
  UniqueFont created(CreateFontW(font.Height, 0, 0, 0, font.Bold ? FW_BOLD : FW_NORMAL, font.Italic,
                                 font.Underline, font.StrikeOut, static_cast<DWORD>(font.Charset),
                                 OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                 DEFAULT_PITCH, WideText(font.Name)));
  if (created == nullptr) throw LastError(u"Cannot create the font " + font.Name);
  // The cache keeps ownership, so callers must not delete the handle. Growth of the vector moves
  // the owners but not the GDI objects, and handles given out earlier stay valid.
  fonts_.push_back({font, std::move(created)});
  return fonts_.back().font.get();
}

void Win32WidgetSet::FormWindowDestroyed(FormPeer& peer) {
  // Another form's destruction leaves the main form registered; clearing its own entry keeps
  // MainFormWindow from following a dangling pointer.
  if (mainFormPeer_ == &peer) mainFormPeer_ = nullptr;
}

HWND Win32WidgetSet::MainFormWindow() const {
  return mainFormPeer_ != nullptr ? mainFormPeer_->Handle() : nullptr;
}

}  // namespace vcl::win32
