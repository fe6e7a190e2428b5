// Every picture of the program, drawn with the painter in Raster.h.
//
// The pictures of both lists are drawn on a 32-unit grid scaled by k (1 for the large list,
// 0.75 for the small one); the canvas unit is one pixel, so the outline of a body is 1 wide.
// Snap() puts straight edges on whole pixels so that they stay crisp.
#include "resources/Pictures.h"

#include <algorithm>
#include <cmath>

#include "resources/Raster.h"

namespace resources {
namespace {

// A body's colours: top of the gradient, bottom of the gradient, outline.
struct Tone {
  Color light, base, edge;
};

const Tone kBlue{Rgb(0x9FCBF7), Rgb(0x2A6CCB), Rgb(0x163F7E)};
const Tone kSky{Rgb(0xFFFFFF), Rgb(0xB9D8F8), Rgb(0x2F68B0)};
const Tone kGreen{Rgb(0xA8E58C), Rgb(0x2E9B2A), Rgb(0x17601A)};
const Tone kRed{Rgb(0xFF9D8A), Rgb(0xD42A1C), Rgb(0x861208)};
const Tone kAmber{Rgb(0xFFE08A), Rgb(0xF09A12), Rgb(0x9C5800)};
const Tone kGold{Rgb(0xFFF4A8), Rgb(0xF0B429), Rgb(0x9E6A00)};
const Tone kFolder{Rgb(0xFFEBA6), Rgb(0xF2C454), Rgb(0xA77A12)};
const Tone kGrey{Rgb(0xF2F4F7), Rgb(0x9AA3AF), Rgb(0x4A525E)};
const Tone kPaper{Rgb(0xFFFFFF), Rgb(0xE4E9F0), Rgb(0x6C7B90)};
const Tone kSkin{Rgb(0xFFE2C4), Rgb(0xF0B888), Rgb(0x9A6238)};
const Tone kTeal{Rgb(0x9DEBDD), Rgb(0x1C9E8C), Rgb(0x0E5E55)};

const Color kWhite = Rgb(0xFFFFFF);
const Color kInk = Rgb(0x27303C);

// Outline, then the inside with a top-to-bottom gradient.
void Body(Canvas& c, const Shape& s, const Tone& t, double line = 1.0) {
  c.Fill(s, t.edge);
  c.Fill(Grow(s, -line), Vertical(t.light, t.base, s.box.y0 + line, s.box.y1 - line));
}

// A soft white shine fading downwards, limited to `within`.
void Gloss(Canvas& c, const Shape& shine, const Shape& within, double strength = 0.55) {
  Shape s = shine & within;
  c.Fill(s, Vertical(Rgb(0xFFFFFF, strength), Rgb(0xFFFFFF, 0.05), s.box.y0, s.box.y1));
}

// Positions on the 32-unit grid, scaled to the picture.
struct Grid {
  double k;
  double operator()(double v) const { return v * k; }
};

double Snap(double v) { return std::round(v); }

// ---- pictures shared by both lists -------------------------------------------------------

void Gear(Canvas& c, Grid u) {
  Shape body = Circle(u(16), u(16), u(10.5));
  for (int i = 0; i < 8; ++i) {
    double a = i * 45 + 22.5;
    body = body | Polygon({Polar(u(16), u(16), u(9), a - 13), Polar(u(16), u(16), u(14.5), a - 8),
                           Polar(u(16), u(16), u(14.5), a + 8), Polar(u(16), u(16), u(9), a + 13)});
  }
  Body(c, body - Circle(u(16), u(16), u(4.5)), kGrey);
  c.Fill(Border(Circle(u(16), u(16), u(7.5)), 1), Rgb(0x4A525E, 0.35));
}

void Folder(Canvas& c, Grid u) {
  double l = Snap(u(3)), r = Snap(u(29)), b = Snap(u(27));
  Shape back =
      RoundRect(l, Snap(u(9)), r, b, 1.5) | RoundRect(l, Snap(u(5)), Snap(u(13)), Snap(u(12)), 1.5);
  Body(c, back, {Rgb(0xF8D77A), Rgb(0xDDA53A), kFolder.edge});
  Shape front = Polygon({{Snap(u(7)), Snap(u(14))}, {Snap(u(31)), Snap(u(14))}, {r, b}, {l, b}});
  Body(c, front, kFolder);
}

void Envelope(Canvas& c, Grid u) {
  Shape body = RoundRect(Snap(u(3)), Snap(u(7)), Snap(u(29)), Snap(u(25)), 1.5);
  Body(c, body, kPaper);
  c.Fill(Polyline({{u(4), u(8.5)}, {u(16), u(17.5)}, {u(28), u(8.5)}}, 1.2) & body, kPaper.edge);
  c.Fill(Polyline({{u(4), u(24)}, {u(12.5), u(15.5)}}, 1) & body, Rgb(0x6C7B90, 0.5));
  c.Fill(Polyline({{u(28), u(24)}, {u(19.5), u(15.5)}}, 1) & body, Rgb(0x6C7B90, 0.5));
}

void Star(Canvas& c, Grid u) {
  std::vector<Point> points;
  for (int i = 0; i < 10; ++i)
    points.push_back(Polar(u(16), u(17), u(i % 2 ? 5.6 : 13.5), i * 36 - 90));
  Body(c, Polygon(points), kGold);
}

// Clockwise arrow along a circle: arc from `from` to `to` degrees with a head at `to`.
Shape CircleArrow(double cx, double cy, double r, double from, double to, double width,
                  double head) {
  const double kRad = 3.14159265358979323846 / 180;
  Point p = Polar(cx, cy, r, to);
  Point along{-std::sin(to * kRad), std::cos(to * kRad)};
  Point out{std::cos(to * kRad), std::sin(to * kRad)};
  Shape tip = Polygon({{p.x + out.x * head, p.y + out.y * head},
                       {p.x + along.x * head * 1.1, p.y + along.y * head * 1.1},
                       {p.x - out.x * head, p.y - out.y * head}});
  return Arc(cx, cy, r, from, to, width) | tip;
}

void Refresh(Canvas& c, Grid u) {
  Body(c, CircleArrow(u(16), u(16), u(9.5), 190, 330, u(4.5), u(6)), kGreen);
  Body(c, CircleArrow(u(16), u(16), u(9.5), 10, 150, u(4.5), u(6)), kGreen);
}

void Person(Canvas& c, Grid u, double dx, double dy, const Tone& shirt) {
  Shape body = RoundRect(u(6 + dx), u(17 + dy), u(26 + dx), u(34 + dy), u(8)) &
               Rect(0, 0, u(32), Snap(u(29 + dy)));
  Body(c, body, shirt);
  Body(c, Circle(u(16 + dx), u(10 + dy), u(6)), kSkin);
}

void People(Canvas& c, Grid u) {
  Person(c, u, 5, -2, kGreen);
  Person(c, u, -3, 1, kBlue);
}

void Globe(Canvas& c, double cx, double cy, double r) {
  Shape ball = Circle(cx, cy, r);
  c.Fill(ball, kBlue.edge);
  Shape inner = Grow(ball, -1);
  c.Fill(inner, Linear(Rgb(0x9FD4FF), {cx - r * 0.6, cy - r * 0.7}, Rgb(0x1F5FBF),
                       {cx + r * 0.5, cy + r * 0.8}));
  // Land in green, then the grid of meridians and parallels.
  auto area = [=](std::vector<Point> points) {
    for (Point& p : points) p = {cx + p.x * r, cy + p.y * r};
    return Grow(Polygon(points), r * 0.06);
  };
  Shape land = area({{-0.75, -0.5},
                     {-0.35, -0.72},
                     {0.05, -0.58},
                     {-0.05, -0.35},
                     {-0.3, -0.12},
                     {-0.55, -0.2}}) |
               area({{-0.32, 0.05}, {0.02, 0.14}, {-0.02, 0.42}, {-0.22, 0.8}, {-0.34, 0.4}}) |
               area({{0.35, -0.4},
                     {0.75, -0.5},
                     {0.95, -0.1},
                     {0.78, 0.2},
                     {0.62, 0.62},
                     {0.48, 0.28},
                     {0.3, 0.02}});
  c.Fill(land & inner, Vertical(Rgb(0x9BE07A), Rgb(0x2F9A35), cy - r, cy + r));
  Color grid = Rgb(0xFFFFFF, 0.6);
  double w = r > 10 ? 1.0 : 0.8;
  c.Fill(Border(Ellipse(cx, cy, r * 0.45, r), w) & inner, grid);
  c.Fill(Segment({cx, cy - r}, {cx, cy + r}, w) & inner, grid);
  for (double t : {-0.5, 0.0, 0.5})
    c.Fill(Segment({cx - r, cy + t * r}, {cx + r, cy + t * r}, w) & inner, grid);
  Gloss(c, Ellipse(cx - r * 0.2, cy - r * 0.45, r * 0.7, r * 0.45), inner, 0.45);
}

// A blue disc with a white sign on it.
void Disc(Canvas& c, Grid u, const Tone& tone) {
  Shape disc = Circle(u(16), u(16), u(14));
  Body(c, disc, tone);
  Gloss(c, Ellipse(u(16), u(9), u(11), u(7)), Grow(disc, -1), 0.5);
}

void Info(Canvas& c, Grid u) {
  Disc(c, u, kBlue);
  c.Fill(Circle(u(16), u(9), u(2.4)), kWhite);
  c.Fill(RoundRect(u(13.8), u(13), u(18.2), u(24.5), u(1)), kWhite);
}

void Question(Canvas& c, Grid u) {
  Disc(c, u, kBlue);
  Point bend = Polar(u(16), u(12), u(5), 60);
  double w = u(3.4);
  c.Fill(Arc(u(16), u(12), u(5), 195, 60, w) | Segment(bend, {u(16), u(18.5)}, w) |
             Circle(u(16), u(23.5), u(2.1)),
         kWhite);
}

void Clock(Canvas& c, Grid u) {
  Shape rim = Circle(u(16), u(16), u(14));
  Body(c, rim, kBlue);
  Shape face = Circle(u(16), u(16), u(11));
  c.Fill(face, kBlue.edge);
  c.Fill(Grow(face, -1), Vertical(Rgb(0xE8EEF6), kWhite, u(5), u(27)));
  for (int i = 0; i < 12; ++i) {
    Point p = Polar(u(16), u(16), u(8.5), i * 30);
    c.Fill(Circle(p.x, p.y, u(i % 3 ? 0.6 : 1)), Rgb(0x4A525E));
  }
  c.Fill(
      Segment({u(16), u(16)}, {u(16), u(9)}, u(2)) | Segment({u(16), u(16)}, {u(21), u(19)}, u(2)),
      kInk);
  c.Fill(Circle(u(16), u(16), u(1.5)), Rgb(0xD42A1C));
}

void Magnifier(Canvas& c, Grid u) {
  Body(c, Segment({u(20), u(20)}, {u(27.5), u(27.5)}, u(6)),
       {Rgb(0x8A6A50), Rgb(0x4B3322), Rgb(0x2A1A10)});
  Shape ring = Circle(u(13), u(13), u(10.5));
  Shape glass = Circle(u(13), u(13), u(7.5));
  Body(c, ring - glass, kGrey);
  c.Fill(glass, Vertical(Rgb(0xDDF0FF, 0.85), Rgb(0x8CC4F4, 0.85), u(5), u(21)));
  Gloss(c, Ellipse(u(11), u(9.5), u(5), u(3.5)), glass, 0.8);
}

void Lock(Canvas& c, Grid u) {
  Shape shackle = Arc(u(16), u(12), u(6.5), 180, 0, u(3.5)) |
                  Segment({u(9.5), u(12)}, {u(9.5), u(17)}, u(3.5)) |
                  Segment({u(22.5), u(12)}, {u(22.5), u(17)}, u(3.5));
  Body(c, shackle, kGrey);
  Body(c, RoundRect(Snap(u(5)), Snap(u(15)), Snap(u(27)), Snap(u(30)), 2), kGold);
  c.Fill(Circle(u(16), u(20.5), u(2.3)) |
             Polygon({{u(14.9), u(21)}, {u(17.1), u(21)}, {u(17.8), u(26.5)}, {u(14.2), u(26.5)}}),
         Rgb(0x5A3A00));
}

void Tick(Canvas& c, Grid u) {
  Body(c, Polyline({{u(6), u(16.5)}, {u(13), u(23.5)}, {u(26.5), u(8.5)}}, u(6.5)), kGreen);
}

void Cross(Canvas& c, Grid u, double width) {
  Body(c,
       Segment({u(8), u(8)}, {u(24), u(24)}, u(width)) |
           Segment({u(24), u(8)}, {u(8), u(24)}, u(width)),
       kRed);
}

// ---- large list only ------------------------------------------------------------------

void Floppy(Canvas& c) {
  Shape disk = RoundRect(4, 4, 28, 28, 2);
  Body(c, disk, kBlue);
  Body(c, Rect(10, 4, 23, 13), kGrey);
  c.Fill(Rect(18, 6, 21, 11), Rgb(0x4A525E));
  Body(c, RoundRect(8, 17, 24, 28, 1), kPaper);
  for (int y : {20, 23}) c.Fill(Rect(11, y, 21, y + 1), Rgb(0x9AA3AF));
}

void Play(Canvas& c) {
  Shape triangle = Grow(Polygon({{11, 8.5}, {11, 23.5}, {23.5, 16}}), 3);
  Body(c, triangle, kGreen);
  Gloss(c, Ellipse(14, 10, 9, 5), Grow(triangle, -1), 0.6);
}

void Pause(Canvas& c) {
  for (double x : {7.0, 18.0}) {
    Shape bar = RoundRect(x, 5, x + 7, 27, 2);
    Body(c, bar, kAmber);
    Gloss(c, Rect(x, 5, x + 7, 13), Grow(bar, -1), 0.5);
  }
}

void Stop(Canvas& c) {
  Shape square = RoundRect(6, 6, 26, 26, 3);
  Body(c, square, kRed);
  Gloss(c, Rect(6, 6, 26, 14), Grow(square, -1), 0.45);
}

void Monitor(Canvas& c) {
  Body(c, Polygon({{13, 22}, {19, 22}, {20, 27}, {12, 27}}), kGrey);
  Body(c, RoundRect(7, 26, 25, 30, 1.5), kGrey);
  Body(c, RoundRect(2, 3, 30, 24, 2), kGrey);
  Shape screen = Rect(5, 6, 27, 21);
  c.Fill(screen, Linear(Rgb(0x8ECBFF), {5, 6}, Rgb(0x1E58B8), {22, 24}));
  Gloss(c, Polygon({{5, 6}, {27, 6}, {27, 9}, {5, 16}}), screen, 0.35);
}

void Warning(Canvas& c) {
  Body(c, Grow(Polygon({{16, 5}, {27, 25.5}, {5, 25.5}}), 2), kGold);
  c.Fill(Segment({16, 12}, {16, 19}, 3) | Circle(16, 23.3, 1.7), kInk);
}

Shape ChatBubble() {
  return RoundRect(2, 4, 30, 23, 7) | Polygon({{8, 19}, {6.5, 28.5}, {17, 21}});
}

void ChatTab(Canvas& c) {
  Shape bubble = ChatBubble();
  Body(c, bubble, kSky);
  for (double x : {10.0, 16.0, 22.0}) c.Fill(Circle(x, 13.5, 2), kBlue.base);
}

// ---- small list only --------------------------------------------------------------------

void House(Canvas& c) {
  Body(c, Rect(5, 10, 20, 22), kPaper);
  Body(c, Grow(Polygon({{12.5, 3}, {21.5, 11}, {3.5, 11}}), 1), kRed);
  Body(c, Rect(10, 15, 15, 22), {Rgb(0xC99660), Rgb(0x8A5A2B), Rgb(0x4E3015)});
}

void CheckUpdate(Canvas& c) {
  Globe(c, 10.5, 10.5, 9.5);
  Body(c, Polygon({{15, 10}, {20, 10}, {20, 15}, {23.5, 15}, {17.5, 23}, {11.5, 15}, {15, 15}}),
       kGreen);
}

void Power(Canvas& c) {
  Shape button = Circle(12, 12, 11);
  Body(c, button, kGreen);
  Gloss(c, Ellipse(12, 6.5, 8.5, 5), Grow(button, -1), 0.5);
  c.Fill(Arc(12, 12.5, 5.5, 300, 240, 2.4) | Segment({12, 4.5}, {12, 11}, 2.4), kWhite);
}

void Document(Canvas& c) {
  Body(c, Polygon({{4, 1}, {15, 1}, {20, 6}, {20, 23}, {4, 23}}), kPaper);
  Body(c, Polygon({{14, 1}, {14, 7}, {20, 7}}), {Rgb(0xFFFFFF), Rgb(0xC8D0DC), kPaper.edge});
  for (int y : {9, 12, 15, 18}) c.Fill(Rect(7, y, y == 18 ? 13 : 17, y + 1), Rgb(0x5F86C0));
}

// The notification-area picture: only the colours differ between the states.
void StateBubble(Canvas& c, const Tone& tone) {
  Shape bubble = Circle(12, 11, 10) | Polygon({{5, 16}, {2.5, 23}, {12, 19}});
  Body(c, bubble, tone);
  Gloss(c, Ellipse(12, 6, 8, 4.5), Grow(bubble, -1), 0.55);
  for (double x : {7.5, 12.0, 16.5}) c.Fill(Circle(x, 11.5, 1.8), kWhite);
}

void Forum(Canvas& c) {
  Body(c, RoundRect(8, 1, 23, 14, 4.5) | Polygon({{15, 12}, {21.5, 18}, {20, 11}}), kAmber);
  Shape front = RoundRect(1, 7, 17, 19, 4.5) | Polygon({{4, 16}, {2.5, 23}, {10, 18}});
  Body(c, front, kBlue);
  for (double x : {5.5, 9.0, 12.5}) c.Fill(Circle(x, 13, 1.2), kWhite);
}

void Window(Canvas& c) {
  Shape frame = RoundRect(1, 3, 23, 21, 1.5);
  c.Fill(frame, kBlue.edge);
  c.Fill(Grow(frame, -1), Vertical(Rgb(0x6FA8F0), Rgb(0x2A6CCB), 4, 8));
  c.Fill(Rect(3, 8, 21, 19), Vertical(kWhite, Rgb(0xE4ECF6), 8, 19));
  c.Fill(RoundRect(17, 4, 21, 7, 0.8), kRed.base);
  c.Fill(Rect(3, 5, 10, 6), Rgb(0xFFFFFF, 0.8));
}

// ---- main icon ------------------------------------------------------------------------

// A blue chat bubble in front of a tabbed page, drawn on a 32-unit grid. Straight edges
// and the dots are moved to whole pixels so that the small sizes stay sharp.
void Emblem(Canvas& c) {
  double unit = c.unit();
  double line = std::max(1 / unit, 0.4);
  auto s = [unit](double v) { return std::round(v * unit) / unit; };
  Body(c, RoundRect(s(20), s(1), s(30), s(8), 2.5), {Rgb(0xE4F4F1), Rgb(0x9CCFC6), kTeal.edge},
       line);
  Shape back = RoundRect(s(10), s(4), s(30), s(21), 3) | RoundRect(s(10), s(0), s(20), s(8), 2.5);
  Body(c, back, kTeal, line);
  Shape front = RoundRect(s(1), s(9), s(26), s(27), 5) | Polygon({{5, 24}, {2.5, 31.5}, {15, 26}});
  if (unit >= 1.5) c.FillSoft(Moved(front, 0.6, 1), Rgb(0x0A2540, 0.45), 2.5);
  Body(c, front, kBlue, line);
  Gloss(c, Ellipse(14, 12, 13, 4.5), Grow(front, -line), 0.5);
  for (double x : {7.5, 13.5, 19.5}) c.Fill(Circle(s(x), s(18), 2.2), kWhite);
}

}  // namespace

Picture PaintLargePicture(int index) {
  Canvas c(kLargePictureSize, kLargePictureSize, 1);
  Grid u{1};
  switch (index) {
    case 0: Gear(c, u); break;
    case 1: Folder(c, u); break;
    case 2: Floppy(c); break;
    case 3: Refresh(c, u); break;
    case 4: Person(c, u, 0, 0, kBlue); break;
    case 5: People(c, u); break;
    case 6: Envelope(c, u); break;
    case 7: Star(c, u); break;
    case kLargeWebSite: Globe(c, 16, 16, 14); break;
    case kLargeAbout: Info(c, u); break;
    case 10: Question(c, u); break;
    case kLargeStart: Play(c); break;
    case kLargePause: Pause(c); break;
    case 13: Stop(c); break;
    case 14: Lock(c, u); break;
    case 15: Monitor(c); break;
    case 16: Clock(c, u); break;
    case 17: Magnifier(c, u); break;
    case 18: Cross(c, u, 6.5); break;
    case 19: Tick(c, u); break;
    case 20: Warning(c); break;
    case kLargeChatTab: ChatTab(c); break;
    default: break;
  }
  return c.Take();
}

Picture PaintSmallPicture(int index) {
  Canvas c(kSmallPictureSize, kSmallPictureSize, 1);
  Grid u{kSmallPictureSize / 32.0};
  switch (index) {
    case 0: Gear(c, u); break;
    case 1: House(c); break;
    case kSmallCheckUpdate: CheckUpdate(c); break;
    case kSmallAutoStart: Power(c); break;
    case kSmallDetails: Document(c); break;
    case 5: Folder(c, u); break;
    case 6: Envelope(c, u); break;
    case 7: Magnifier(c, u); break;
    case 8: Star(c, u); break;
    case 9: Refresh(c, u); break;
    case 10: Question(c, u); break;
    case kSmallRunning: StateBubble(c, kRed); break;
    case 12: Clock(c, u); break;
    case 13: Person(c, u, 0, 0, kBlue); break;
    case 14: Lock(c, u); break;
    case 15: Tick(c, u); break;
    case kSmallPaused: StateBubble(c, kBlue); break;
    case kSmallForum: Forum(c); break;
    case kSmallShowWindow: Window(c); break;
    case kSmallExit: Cross(c, u, 7.5); break;
    default: break;
  }
  return c.Take();
}

Picture PaintAppIcon(int size) {
  double unit = size / 32.0;
  Canvas c(size, size, unit);
  Emblem(c);
  return c.Take();
}

}  // namespace resources
