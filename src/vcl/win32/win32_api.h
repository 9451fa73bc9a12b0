// The Windows API for the widget set, included through this header only.
#pragma once

#include <windows.h>

#include <commctrl.h>
