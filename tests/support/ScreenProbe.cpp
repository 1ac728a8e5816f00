// Takes a screenshot of a rectangle of the X display and measures how well text reads on it: the
// background is the rectangle's most frequent colour, the text the pixel that differs most from it,
// and the contrast ratio is that of their relative luminances (1 to 21). The rectangle is also cut
// into fields at its separators (one-pixel columns of one colour over its middle rows), and the
// weakest field is the one whose own text differs least from the background.
//
// usage: varnek_screen_probe x y width height out.png
// Prints "background #rrggbb text #rrggbb weakest n.nn contrast n.nn"; exits 2 when the screen cannot
// be read.

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

namespace {

double channel(int value) {
  const double c = value / 255.0;
  return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(QRgb rgb) {
  return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) + 0.0722 * channel(qBlue(rgb));
}

double contrast(QRgb a, QRgb b) {
  const double la = luminance(a);
  const double lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: %s x y width height out.png\n", argv[0]);
    return 2;
  }
  QGuiApplication app(argc, argv);
  QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return 2;
  const int x = std::atoi(argv[1]);
  const int y = std::atoi(argv[2]);
  const int width = std::atoi(argv[3]);
  const int height = std::atoi(argv[4]);
  const QImage image =
      screen->grabWindow(0, x, y, width, height).toImage().convertToFormat(QImage::Format_RGB32);
  if (image.isNull() || image.width() < 1 || image.height() < 1) return 2;
  image.save(QString::fromLocal8Bit(argv[5]));

  std::map<QRgb, long> counts;
  for (int row = 0; row < image.height(); ++row)
    for (int column = 0; column < image.width(); ++column) ++counts[image.pixel(column, row) & 0xFFFFFF];
  const QRgb background = std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
                            return a.second < b.second;
                          })->first;
  QRgb text = background;
  for (const auto& [colour, count] : counts)
    if (contrast(colour, background) > contrast(text, background)) text = colour;

  // A separator spans the middle rows in one colour that is not the background.
  const int top = image.height() / 4;
  const int bottom = image.height() - image.height() / 4;
  auto isSeparator = [&](int column) {
    const QRgb colour = image.pixel(column, top) & 0xFFFFFF;
    if (colour == background) return false;
    for (int row = top; row < bottom; ++row)
      if ((image.pixel(column, row) & 0xFFFFFF) != colour) return false;
    return true;
  };
  double weakest = 21;
  int start = 0;
  for (int column = 0; column <= image.width(); ++column) {
    if (column < image.width() && !isSeparator(column)) continue;
    double best = 1;
    for (int at = start; at < column; ++at)
      for (int row = 0; row < image.height(); ++row)
        best = std::max(best, contrast(image.pixel(at, row) & 0xFFFFFF, background));
    // A field with nothing drawn in it says nothing about contrast.
    if (best > 1.2) weakest = std::min(weakest, best);
    start = column + 1;
  }
  std::printf("background #%06x text #%06x weakest %.2f contrast %.2f\n", background, text, weakest,
              contrast(text, background));
  return 0;
}
