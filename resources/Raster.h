// A small anti-aliased painter for the program's pictures.
//
// Shapes are signed distance functions (negative inside) in design units, combined with
// union, intersection, difference and offset. A canvas maps design units to pixels, finds
// each pixel's coverage (supersampled near edges) and blends paint over what is there.
#pragma once
#include <functional>
#include <vector>

#include "resources/Pictures.h"

namespace resources {

// A colour with straight alpha, each channel 0..1.
struct Color {
  double r = 0, g = 0, b = 0, a = 0;
};

Color Rgb(std::uint32_t rgb, double alpha = 1.0);  // rgb: 0xRRGGBB
Color Mix(Color from, Color to, double t);         // t=0: from, t=1: to
Color Lighter(Color c, double t);                  // towards white
Color Darker(Color c, double t);                   // towards black

struct Point {
  double x = 0, y = 0;
};

struct Box {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// distance(x, y) changes by at most the distance moved (the canvas relies on it to skip
// samples far from an edge); box holds every point where it is negative.
struct Shape {
  std::function<double(double, double)> distance;
  Box box;
};

Shape Circle(double cx, double cy, double r);
Shape Ellipse(double cx, double cy, double rx, double ry);
Shape RoundRect(double x0, double y0, double x1, double y1, double radius);
Shape Rect(double x0, double y0, double x1, double y1);
Shape Polygon(const std::vector<Point>& points);
// A line of the given width with round ends.
Shape Segment(Point a, Point b, double width);
Shape Polyline(const std::vector<Point>& points, double width);
// Circular arc with round ends, clockwise (y grows downwards) from `from` to `to` degrees,
// 0 degrees pointing right.
Shape Arc(double cx, double cy, double r, double from, double to, double width);

Shape operator|(const Shape& a, const Shape& b);  // union
Shape operator&(const Shape& a, const Shape& b);  // intersection
Shape operator-(const Shape& a, const Shape& b);  // a without b
Shape Grow(const Shape& s, double by);            // negative `by` shrinks
Shape Moved(const Shape& s, double dx, double dy);
// The band of the given width just inside the shape's edge.
Shape Border(const Shape& s, double width);

// Point on a circle, angle in degrees measured as for Arc.
Point Polar(double cx, double cy, double r, double degrees);

// Solid colour or a linear gradient from `from` (colour c0) to `to` (colour c1).
struct Paint {
  Color c0, c1;
  Point from, to;
  Color At(double x, double y) const;
};

Paint Solid(Color c);
Paint Vertical(Color top, Color bottom, double y0, double y1);
Paint Linear(Color c0, Point from, Color c1, Point to);

class Canvas {
 public:
  // unit: pixels per design unit.
  Canvas(int width, int height, double unit);

  double unit() const { return unit_; }
  void Fill(const Shape& shape, const Paint& paint, double opacity = 1.0);
  void Fill(const Shape& shape, Color color) { Fill(shape, Solid(color)); }
  // Fills with an edge blurred over `softness` design units (for shadows and glows).
  void FillSoft(const Shape& shape, Color color, double softness);

  // Straight alpha 0xAARRGGBB, top row first.
  Picture Take() const;

 private:
  void Blend(int x, int y, Color c, double coverage);

  int width_, height_;
  double unit_;
  std::vector<Color> pixels_;  // premultiplied
};

}  // namespace resources
