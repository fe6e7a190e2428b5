// The static C++ runtime's default terminate handler writes the type of the escaping exception,
// demangled, to the standard error stream, which a windowed program does not have; it brings
// the whole demangler (some 45 KB) into the executable for that. This one ends the process as
// that handler does in the end, without the text. (The main block installs its own handler
// once the main form exists; this is the one before that.)
#include <cstdlib>

namespace __gnu_cxx {

void __verbose_terminate_handler() { std::abort(); }

}  // namespace __gnu_cxx
