// vimra_window_probe.dll: a WH_GETMESSAGE hook that the driver installs on the thread of another
// process's window to read state that Wine does not show across processes. The driver posts
// kWindowProbeMessage (wParam = question number) to the window; the hook answers by setting the
// window property kWindowProbeProperty to question * 16 + answer.
#pragma once

constexpr char kWindowProbeHook[] = "VimraWindowProbeHook";  // exported hook procedure
constexpr char kWindowProbeMessage[] = "VimraWindowProbe.CloseItem";
constexpr char kWindowProbeProperty[] = "VimraWindowProbe.CloseItem";

// Answers about the Close item of the window's system menu.
enum : unsigned { kProbeNoMenu = 1, kProbeCloseEnabled = 2, kProbeCloseGreyed = 3 };
