#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QString>
#include <QtEndian>
#include <array>

#include "startup/QtProgramIdentity.h"

namespace {

constexpr std::array Sizes = {16, 32, 48, 64};

QByteArray Table() {
  QFile File(QStringLiteral(ICON_TABLE));
  EXPECT_TRUE(File.open(QIODevice::ReadOnly)) << ICON_TABLE;
  return File.readAll();
}

// The program's table against a fresh decode of the icon's PNGs: a table
// left from older images, a size out of order or pixels in another byte or
// channel order all differ somewhere.
TEST(IconPixels, TheTableHoldsTheSourceImagesPixelForPixelInOrder) {
  const QList<QImage> Images = IconImages(Table());
  ASSERT_EQ(Images.size(), static_cast<qsizetype>(Sizes.size()));
  for (size_t I = 0; I < Sizes.size(); ++I) {
    const QString Png = QStringLiteral(ICON_PNGS "/QZV417-%1.png").arg(Sizes[I]);
    const QImage Decoded = QImage(Png).convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(Decoded.isNull()) << Png.toStdString();
    const QImage& Stored = Images[static_cast<qsizetype>(I)];
    ASSERT_EQ(Stored.size(), Decoded.size()) << Sizes[I];
    for (int Y = 0; Y < Decoded.height(); ++Y) {
      for (int X = 0; X < Decoded.width(); ++X) {
        ASSERT_EQ(Stored.pixel(X, Y), Decoded.pixel(X, Y))
            << Sizes[I] << " px at " << X << "," << Y;
      }
    }
  }
}

// A damaged table gives its whole images before the damage and nothing of
// the rest, and reads nothing outside its bytes (the ASan build sees that).
TEST(IconPixels, ADamagedTableEndsAtItsLastWholeImage) {
  const QByteArray Full = Table();
  constexpr qsizetype First = 8 + 4 * 16 * 16;
  const auto Header = [](quint32 Width, quint32 Height) {
    QByteArray Bytes(8, '\0');
    qToLittleEndian(Width, Bytes.data());
    qToLittleEndian(Height, Bytes.data() + 4);
    return Bytes;
  };
  const struct {
    const char* Name;
    QByteArray Bytes;
    qsizetype Images;
  } Cases[] = {
      {"empty", {}, 0},
      {"a header alone", Full.first(8), 0},
      {"the first image less a byte", Full.first(First - 1), 0},
      {"the first image and half a header", Full.first(First + 4), 1},
      {"the last image less a byte", Full.chopped(1), 3},
      {"a width of 0", Full.first(First) + Header(0, 16) + Full.sliced(First + 8), 1},
      {"a size too large to be an icon", Full.first(First) + Header(70000, 70000), 1},
      {"a size whose pixel count overflows 32 bits", Header(0x10000, 0x10000) + Full, 0},
  };
  for (const auto& Case : Cases) {
    EXPECT_EQ(IconImages(Case.Bytes).size(), Case.Images) << Case.Name;
  }
}

}  // namespace
