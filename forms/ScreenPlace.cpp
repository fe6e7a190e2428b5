#include "forms/ScreenPlace.h"

#include <algorithm>
#include <cstdint>

namespace winapi {

namespace {

ui::Rect Intersection(const ui::Rect& a, const ui::Rect& b) {
  ui::Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
             std::min(a.bottom, b.bottom)};
  if (r.right <= r.left || r.bottom <= r.top) return ui::Rect{};
  return r;
}

std::int64_t Area(const ui::Rect& r) {
  return static_cast<std::int64_t>(std::max(r.Width(), 0)) * std::max(r.Height(), 0);
}

// Squared distance between two rectangles that do not meet.
std::int64_t Distance(const ui::Rect& a, const ui::Rect& b) {
  std::int64_t dx = std::max({0, b.left - a.right, a.left - b.right});
  std::int64_t dy = std::max({0, b.top - a.bottom, a.top - b.bottom});
  return dx * dx + dy * dy;
}

// Shifts [low, low + size) inside [min, max) the shortest way; when it does not fit, to min.
int Clamp(int low, int size, int min, int max) {
  if (low + size > max) low = max - size;
  if (low < min) low = min;
  return low;
}

}  // namespace

int NearestMonitor(const ui::Rect& rect, const std::vector<MonitorArea>& monitors) {
  int best = -1;
  std::int64_t bestArea = 0;
  for (std::size_t i = 0; i < monitors.size(); ++i) {
    std::int64_t area = Area(Intersection(rect, monitors[i].monitor));
    if (area > bestArea) {
      bestArea = area;
      best = static_cast<int>(i);
    }
  }
  if (best >= 0) return best;
  std::int64_t bestDistance = 0;
  for (std::size_t i = 0; i < monitors.size(); ++i) {
    std::int64_t d = Distance(rect, monitors[i].monitor);
    if (best < 0 || d < bestDistance) {
      bestDistance = d;
      best = static_cast<int>(i);
    }
  }
  return best;
}

ui::Rect PlaceInRestoredWindow(const ui::Rect& inClient, const ui::Rect& normal, ui::Point clientInset,
                               const std::vector<MonitorArea>& monitors) {
  // Workspace coordinates start at the top-left corner of the work area of the window's monitor.
  int dx = 0, dy = 0;
  int m = NearestMonitor(normal, monitors);
  if (m >= 0) {
    dx = monitors[m].work.left - monitors[m].monitor.left;
    dy = monitors[m].work.top - monitors[m].monitor.top;
  }
  const int x = normal.left + dx + clientInset.x + inClient.left;
  const int y = normal.top + dy + clientInset.y + inClient.top;
  return ui::Rect{x, y, x + inClient.Width(), y + inClient.Height()};
}

ui::Rect PlaceOnScreen(const ui::Rect& place, const std::vector<MonitorArea>& monitors) {
  // The work areas of different monitors do not overlap, so their parts of the place add up to
  // the whole place exactly when it lies on the screens.
  std::int64_t seen = 0;
  for (const MonitorArea& m : monitors) seen += Area(Intersection(place, m.work));
  if (seen >= Area(place)) return place;
  int m = NearestMonitor(place, monitors);
  if (m < 0) return place;
  const ui::Rect& work = monitors[m].work;
  const int x = Clamp(place.left, place.Width(), work.left, work.right);
  const int y = Clamp(place.top, place.Height(), work.top, work.bottom);
  return ui::Rect{x, y, x + place.Width(), y + place.Height()};
}

}  // namespace winapi
