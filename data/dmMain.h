// Program-wide data: the web address in use, the built-in default, the message box every part
// of the program shows its questions and notices with, and the version read from an executable.
#pragma once
#include <string>

// The base address of the maker's web site that links and the version check use. Empty until the
// start-up assigns DefaultWebAddress to it; nothing changes it afterwards.
extern std::string WebAddress;

// The address built into this executable (see vimra_add_web_address in data/CMakeLists.txt).
extern const char* const DefaultWebAddress;
// The host that DefaultWebAddress names, without scheme, port and slash ("www.vimra.example").
extern const char* const DefaultWebHost;

// Shows a modal message box through the application object: text, caption and flags (MB_*
// values) are passed on unchanged. Returns the button chosen (IDOK, IDYES...), 0 on failure.
int ShowMessageBox(const std::string& text, const std::string& caption, int flags);

#ifdef _WIN32
// The "FileVersion" string of the version resource of the file at `path`, read from the string
// table of the first language/code page listed under \VarFileInfo\Translation. Empty when the file
// has no version resource, no translation table or no such string.
std::string GetFileVersionString(const std::string& path);
#endif
