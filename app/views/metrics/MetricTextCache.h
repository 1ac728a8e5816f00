#pragma once
// The texts of a Metrics View laid out once and drawn as they are while they stay in the view: most
// of a live chart's texts (buttons, series labels, axis labels) are the same from one second to the
// next, and shaping them again is most of a paint's text work. A text that was not drawn in the
// last paint is forgotten.

#include <QFont>
#include <QRectF>
#include <QStaticText>
#include <QString>

#include <cstdint>
#include <unordered_map>

class QPainter;

namespace qv::app {

class MetricTextCache {
 public:
  // The width of the text in the font.
  double width(const QFont& font, const QString& text);
  // Draws the text on one line in the box, cut with an ellipsis where it is wider.
  void draw(QPainter& painter, const QFont& font, const QRectF& box, const QString& text,
            Qt::Alignment align);
  // Ends a paint: texts not drawn or measured in this paint or the one before are dropped.
  void endPaint();

  std::size_t size() const { return entries_.size(); }

 private:
  struct Key {
    const QFont* font;
    QString text;
    bool operator==(const Key& other) const { return font == other.font && text == other.text; }
  };
  struct KeyHash {
    std::size_t operator()(const Key& key) const {
      return qHash(key.text) ^ (std::hash<const void*>()(key.font) << 1);
    }
  };
  struct Entry {
    QFont font;  // the font it was laid out in: a changed font is laid out anew
    double width = 0;
    QStaticText laidOut;
    std::uint64_t used = 0;   // the last paint that drew or measured it
    QString elided;           // the text cut to fit elidedWidth
    double elidedWidth = -1;  // -1 before it was first cut
  };
  Entry& entry(const QFont& font, const QString& text);

  std::unordered_map<Key, Entry, KeyHash> entries_;
  std::uint64_t paint_ = 1;
};

}  // namespace qv::app
