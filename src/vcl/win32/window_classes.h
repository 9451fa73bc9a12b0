// The window classes of the widget set's own windows: one per form class
// (named like it, "TForm1") and the panel's ("TPanel").
#pragma once

#include <string>
#include <string_view>

namespace vcl::win32 {

// Registers the class on first use; returns its name.
const std::wstring& FormWindowClass(std::string_view formClassName);
const std::wstring& PanelWindowClass();

}  // namespace vcl::win32
