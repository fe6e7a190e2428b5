#include "resources/Raster.h"

#include <algorithm>
#include <cmath>

namespace resources {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kSamples = 8;  // per axis, for pixels an edge passes through

double Clamp01(double v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

double Length(double x, double y) { return std::sqrt(x * x + y * y); }

// Distance from p to the segment a-b.
double SegmentDistance(Point p, Point a, Point b) {
  double dx = b.x - a.x, dy = b.y - a.y;
  double len2 = dx * dx + dy * dy;
  double t = len2 > 0 ? Clamp01(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2) : 0;
  return Length(p.x - a.x - t * dx, p.y - a.y - t * dy);
}

Box BoxAround(const std::vector<Point>& points, double margin) {
  Box b{points[0].x, points[0].y, points[0].x, points[0].y};
  for (const Point& p : points) {
    b.x0 = std::min(b.x0, p.x);
    b.y0 = std::min(b.y0, p.y);
    b.x1 = std::max(b.x1, p.x);
    b.y1 = std::max(b.y1, p.y);
  }
  return {b.x0 - margin, b.y0 - margin, b.x1 + margin, b.y1 + margin};
}

std::uint8_t Byte(double v) { return static_cast<std::uint8_t>(std::lround(Clamp01(v) * 255)); }

}  // namespace

Color Rgb(std::uint32_t rgb, double alpha) {
  return {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, alpha};
}

Color Mix(Color from, Color to, double t) {
  return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t,
          from.a + (to.a - from.a) * t};
}

Color Lighter(Color c, double t) { return Mix(c, {1, 1, 1, c.a}, t); }
Color Darker(Color c, double t) { return Mix(c, {0, 0, 0, c.a}, t); }

Shape Circle(double cx, double cy, double r) {
  return {[=](double x, double y) { return Length(x - cx, y - cy) - r; },
          {cx - r, cy - r, cx + r, cy + r}};
}

Shape Ellipse(double cx, double cy, double rx, double ry) {
  // Scaled by the smaller radius so that the function never grows faster than distance.
  double k = std::min(rx, ry);
  return {[=](double x, double y) { return (Length((x - cx) / rx, (y - cy) / ry) - 1) * k; },
          {cx - rx, cy - ry, cx + rx, cy + ry}};
}

Shape RoundRect(double x0, double y0, double x1, double y1, double radius) {
  double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
  double hx = (x1 - x0) / 2 - radius, hy = (y1 - y0) / 2 - radius;
  return {[=](double x, double y) {
            double qx = std::fabs(x - cx) - hx, qy = std::fabs(y - cy) - hy;
            return Length(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0) -
                   radius;
          },
          {x0, y0, x1, y1}};
}

Shape Rect(double x0, double y0, double x1, double y1) { return RoundRect(x0, y0, x1, y1, 0); }

Shape Polygon(const std::vector<Point>& points) {
  return {[points](double x, double y) {
            Point p{x, y};
            double d = 1e9;
            bool inside = false;
            for (std::size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
              const Point& a = points[i];
              const Point& b = points[j];
              d = std::min(d, SegmentDistance(p, a, b));
              if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x)
                inside = !inside;
            }
            return inside ? -d : d;
          },
          BoxAround(points, 0)};
}

Shape Segment(Point a, Point b, double width) {
  double h = width / 2;
  return {[=](double x, double y) {
            return SegmentDistance({x, y}, a, b) - h;
          },
          BoxAround({a, b}, h)};
}

Shape Polyline(const std::vector<Point>& points, double width) {
  double h = width / 2;
  return {[points, h](double x, double y) {
            double d = 1e9;
            for (std::size_t i = 1; i < points.size(); ++i)
              d = std::min(d, SegmentDistance({x, y}, points[i - 1], points[i]));
            return d - h;
          },
          BoxAround(points, h)};
}

Point Polar(double cx, double cy, double r, double degrees) {
  double a = degrees * kPi / 180;
  return {cx + r * std::cos(a), cy + r * std::sin(a)};
}

Shape Arc(double cx, double cy, double r, double from, double to, double width) {
  double span = std::fmod(std::fmod(to - from, 360) + 360, 360);
  Point p0 = Polar(cx, cy, r, from), p1 = Polar(cx, cy, r, to);
  double h = width / 2;
  return {[=](double x, double y) {
            double angle = std::atan2(y - cy, x - cx) * 180 / kPi - from;
            angle = std::fmod(std::fmod(angle, 360) + 360, 360);
            if (angle <= span) return std::fabs(Length(x - cx, y - cy) - r) - h;
            return std::min(Length(x - p0.x, y - p0.y), Length(x - p1.x, y - p1.y)) - h;
          },
          {cx - r - h, cy - r - h, cx + r + h, cy + r + h}};
}

Shape operator|(const Shape& a, const Shape& b) {
  return {[a, b](double x, double y) { return std::min(a.distance(x, y), b.distance(x, y)); },
          {std::min(a.box.x0, b.box.x0), std::min(a.box.y0, b.box.y0), std::max(a.box.x1, b.box.x1),
           std::max(a.box.y1, b.box.y1)}};
}

Shape operator&(const Shape& a, const Shape& b) {
  return {[a, b](double x, double y) { return std::max(a.distance(x, y), b.distance(x, y)); },
          {std::max(a.box.x0, b.box.x0), std::max(a.box.y0, b.box.y0), std::min(a.box.x1, b.box.x1),
           std::min(a.box.y1, b.box.y1)}};
}

Shape operator-(const Shape& a, const Shape& b) {
  return {[a, b](double x, double y) { return std::max(a.distance(x, y), -b.distance(x, y)); },
          a.box};
}

Shape Grow(const Shape& s, double by) {
  double m = std::max(by, 0.0);
  return {[s, by](double x, double y) { return s.distance(x, y) - by; },
          {s.box.x0 - m, s.box.y0 - m, s.box.x1 + m, s.box.y1 + m}};
}

Shape Moved(const Shape& s, double dx, double dy) {
  return {[s, dx, dy](double x, double y) { return s.distance(x - dx, y - dy); },
          {s.box.x0 + dx, s.box.y0 + dy, s.box.x1 + dx, s.box.y1 + dy}};
}

Shape Border(const Shape& s, double width) { return s - Grow(s, -width); }

Color Paint::At(double x, double y) const {
  double dx = to.x - from.x, dy = to.y - from.y;
  double len2 = dx * dx + dy * dy;
  if (len2 <= 0) return c0;
  return Mix(c0, c1, Clamp01(((x - from.x) * dx + (y - from.y) * dy) / len2));
}

Paint Solid(Color c) { return {c, c, {}, {}}; }

Paint Vertical(Color top, Color bottom, double y0, double y1) {
  return {top, bottom, {0, y0}, {0, y1}};
}

Paint Linear(Color c0, Point from, Color c1, Point to) { return {c0, c1, from, to}; }

Canvas::Canvas(int width, int height, double unit)
    : width_(width),
      height_(height),
      unit_(unit),
      pixels_(static_cast<std::size_t>(width) * height) {}

void Canvas::Blend(int x, int y, Color c, double coverage) {
  double a = c.a * coverage;
  if (a <= 0) return;
  Color& d = pixels_[static_cast<std::size_t>(y) * width_ + x];
  d.r = c.r * a + d.r * (1 - a);
  d.g = c.g * a + d.g * (1 - a);
  d.b = c.b * a + d.b * (1 - a);
  d.a = a + d.a * (1 - a);
}

void Canvas::Fill(const Shape& shape, const Paint& paint, double opacity) {
  int x0 = std::max(0, static_cast<int>(std::floor(shape.box.x0 * unit_)) - 1);
  int y0 = std::max(0, static_cast<int>(std::floor(shape.box.y0 * unit_)) - 1);
  int x1 = std::min(width_, static_cast<int>(std::ceil(shape.box.x1 * unit_)) + 1);
  int y1 = std::min(height_, static_cast<int>(std::ceil(shape.box.y1 * unit_)) + 1);
  const double half_diagonal = 0.7072;  // pixels
  for (int py = y0; py < y1; ++py) {
    for (int px = x0; px < x1; ++px) {
      double cx = (px + 0.5) / unit_, cy = (py + 0.5) / unit_;
      double d = shape.distance(cx, cy) * unit_;
      double coverage;
      if (d >= half_diagonal) {
        continue;
      } else if (d <= -half_diagonal) {
        coverage = 1;
      } else {
        int inside = 0;
        for (int sy = 0; sy < kSamples; ++sy)
          for (int sx = 0; sx < kSamples; ++sx)
            if (shape.distance((px + (sx + 0.5) / kSamples) / unit_,
                               (py + (sy + 0.5) / kSamples) / unit_) <= 0)
              ++inside;
        coverage = inside / double(kSamples * kSamples);
      }
      Blend(px, py, paint.At(cx, cy), coverage * opacity);
    }
  }
}

void Canvas::FillSoft(const Shape& shape, Color color, double softness) {
  double soft = std::max(softness * unit_, 1.0);  // pixels
  for (int py = 0; py < height_; ++py) {
    for (int px = 0; px < width_; ++px) {
      double d = shape.distance((px + 0.5) / unit_, (py + 0.5) / unit_) * unit_;
      double t = Clamp01(0.5 - d / soft);
      Blend(px, py, color, t * t * (3 - 2 * t));
    }
  }
}

Picture Canvas::Take() const {
  Picture out{width_, height_, std::vector<std::uint32_t>(pixels_.size())};
  for (std::size_t i = 0; i < pixels_.size(); ++i) {
    const Color& c = pixels_[i];
    std::uint8_t a = Byte(c.a);
    if (a == 0) continue;
    out.pixels[i] = std::uint32_t(a) << 24 | std::uint32_t(Byte(c.r / c.a)) << 16 |
                    std::uint32_t(Byte(c.g / c.a)) << 8 | Byte(c.b / c.a);
  }
  return out;
}

}  // namespace resources
