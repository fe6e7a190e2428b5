// The system's own text for an error code (a Win32 error or an HRESULT), as error boxes show it.
#pragma once

#include <string>

namespace ui::win32 {

// FormatMessage's text for `code` without its closing line break and full stop; "Error 0x...."
// when the system has no text for it.
std::string SystemErrorText(long code);

}  // namespace ui::win32
