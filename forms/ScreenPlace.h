// Where a chat window given back to the desktop lands, worked out from the main window's geometry
// and the monitors alone, so that the rule runs (and is tested) without Windows.
#pragma once

#include <vector>

#include "ui/Components.h"

namespace winapi {

// One display: its whole rectangle and its work area (without the task bar and other desktop
// tool bars), in screen coordinates.
struct MonitorArea {
  ui::Rect monitor;
  ui::Rect work;
};

// The monitor that holds the largest part of `rect`, else (off every screen) the nearest one;
// the first on a tie. -1 when there is no monitor.
int NearestMonitor(const ui::Rect& rect, const std::vector<MonitorArea>& monitors);

// The screen rectangle of a child of a main window when that window stands at its restored place.
// `inClient`: the child's outer rectangle in the main window's client coordinates. `normal`: the
// main window's restored outer rectangle as its placement gives it, in workspace coordinates
// (relative to the top-left corner of its monitor's work area). `clientInset`: how far the client
// area of the restored window lies from its outer top-left corner.
ui::Rect PlaceInRestoredWindow(const ui::Rect& inClient, const ui::Rect& normal, ui::Point clientInset,
                               const std::vector<MonitorArea>& monitors);

// A place where the user can see a window: `place` itself when the work areas hold it whole;
// otherwise, at the same size, moved the shortest way inside the work area of the nearest monitor
// (NearestMonitor); a window larger than that work area puts its top-left corner there.
ui::Rect PlaceOnScreen(const ui::Rect& place, const std::vector<MonitorArea>& monitors);

}  // namespace winapi
