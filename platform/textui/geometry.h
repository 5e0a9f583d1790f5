// Points and rectangles of the text screen, in character cells.
// A rectangle holds the cells from a (inclusive) to b (exclusive); an empty rectangle has no cell
// and every operation keeps working on it.
#pragma once

#include <algorithm>

namespace textui {

struct Point {
  int x = 0;
  int y = 0;
  friend bool operator==(const Point&, const Point&) = default;
  Point operator+(Point o) const { return {x + o.x, y + o.y}; }
  Point operator-(Point o) const { return {x - o.x, y - o.y}; }
};

struct Rect {
  Point a;
  Point b;

  Rect() = default;
  Rect(int ax, int ay, int bx, int by) : a{ax, ay}, b{bx, by} {}
  Rect(Point pa, Point pb) : a(pa), b(pb) {}
  friend bool operator==(const Rect&, const Rect&) = default;

  int Width() const { return b.x - a.x; }
  int Height() const { return b.y - a.y; }
  bool Empty() const { return a.x >= b.x || a.y >= b.y; }
  bool Contains(Point p) const { return p.x >= a.x && p.x < b.x && p.y >= a.y && p.y < b.y; }

  Rect& Move(int dx, int dy) { a.x += dx; b.x += dx; a.y += dy; b.y += dy; return *this; }
  Rect& Grow(int dx, int dy) { a.x -= dx; b.x += dx; a.y -= dy; b.y += dy; return *this; }
  Rect& Intersect(const Rect& r) {
    a.x = std::max(a.x, r.a.x); a.y = std::max(a.y, r.a.y);
    b.x = std::min(b.x, r.b.x); b.y = std::min(b.y, r.b.y);
    return *this;
  }
  Rect& Union(const Rect& r) {
    a.x = std::min(a.x, r.a.x); a.y = std::min(a.y, r.a.y);
    b.x = std::max(b.x, r.b.x); b.y = std::max(b.y, r.b.y);
    return *this;
  }
};

}  // namespace textui
