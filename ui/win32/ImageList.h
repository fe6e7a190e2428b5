// The image lists: the program's painted pictures (large 32x32 or small 24x24 set) as an
// HIMAGELIST, as icons, and drawn by the program's own widgets at any size, enabled or greyed.
// A picture is painted the first time it is asked for: the start shows only a few of them.
#pragma once

#include "ui/win32/Window.h"  // first: <windows.h> without its MessageBox macro
#include <commctrl.h>

#include <map>
#include <tuple>
#include <vector>

#include "resources/Pictures.h"
#include "ui/Components.h"

namespace ui::win32 {

class Win32ImageList : public ImageList {
 public:
  ~Win32ImageList() override;
  // Takes the set named by the layout's ImageSet (isLarge or isSmall).
  void Loaded() override;

  int Count() const override { return static_cast<int>(pictures_.size()); }
  Handle GetIcon(int index) override;
  void ReleaseIcon(Handle icon) override;
  // The HIMAGELIST of all pictures, made on first demand.
  HIMAGELIST ListHandle();

  // Draws picture `index` at (x, y) scaled to size x size; greyed when not enabled. Nothing for a
  // picture that does not exist.
  void Draw(HDC dc, int index, int x, int y, int size, bool enabled);
  // A premultiplied 32-bit bitmap of the picture (owned by the list), or null.
  HBITMAP Bitmap(int index, int size, bool enabled);

 private:
  void Clear();
  // Picture `index` at the list's size, painted on first demand (index must be valid).
  const resources::Picture& PictureAt(int index);
  resources::Picture (*paint_)(int) = nullptr;
  std::vector<resources::Picture> pictures_;  // width 0 until painted
  HIMAGELIST list_ = nullptr;
  std::map<std::tuple<int, int, bool>, HBITMAP> bitmaps_;
};

// A picture resampled to size x size by area averaging (straight alpha in and out).
resources::Picture ScalePicture(const resources::Picture& p, int size);
// The greyed form of a picture: luminance, lightened, half transparent.
resources::Picture GreyPicture(const resources::Picture& p);
// A top-down 32-bit DIB section of the picture with premultiplied alpha.
HBITMAP PremultipliedBitmap(const resources::Picture& p);

}  // namespace ui::win32
