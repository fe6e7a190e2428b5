// vimra_window_probe.dll: a WH_GETMESSAGE hook that the driver installs on the thread of another
// process's window to read state that Wine does not show across processes. The driver posts one
// of the question messages below (wParam = question number) to the window; the hook answers by
// setting the window property kWindowProbeProperty to question << 16 | answer.
#pragma once

constexpr char kWindowProbeHook[] = "VimraWindowProbeHook";  // exported hook procedure
constexpr char kWindowProbeProperty[] = "VimraWindowProbe.Answer";

// The Close item of the window's system menu.
constexpr char kWindowProbeCloseItem[] = "VimraWindowProbe.CloseItem";
enum : unsigned { kProbeNoMenu = 1, kProbeCloseEnabled = 2, kProbeCloseGreyed = 3 };

// The texts of the entries of the popup menu the window's thread has open (GetMenuString): the
// answer is a global atom named by the texts, each preceded by a line feed; 0 when no menu is open.
constexpr char kWindowProbeMenuTexts[] = "VimraWindowProbe.MenuTexts";
