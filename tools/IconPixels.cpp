// IconPixels OUTPUT PNG...: writes the images of the PNGs, in the order
// given, as an X11 window icon holds them (the window manager hints'
// _NET_WM_ICON property, version 1.5): for each
// image its width, its height and then its pixels row by row, each a 32-bit
// 0xAARRGGBB with straight alpha, every number little-endian. The program
// keeps this in its resources, so that no image decoder runs when its window
// is given the icon. Same input, same bytes.
#include <QByteArray>
#include <QImage>
#include <QSaveFile>
#include <QtEndian>
#include <cstdio>

namespace {

void Append(QByteArray& Out, quint32 Value) {
  const quint32 Little = qToLittleEndian(Value);
  Out.append(reinterpret_cast<const char*>(&Little), sizeof Little);
}

}  // namespace

int main(int Argc, char** Argv) {
  if (Argc < 3) {
    std::fputs("usage: IconPixels OUTPUT PNG...\n", stderr);
    return 2;
  }
  QByteArray Out;
  for (int I = 2; I < Argc; ++I) {
    const QImage Read(QString::fromLocal8Bit(Argv[I]), "png");
    if (Read.isNull()) {
      std::fprintf(stderr, "IconPixels: cannot read %s as a PNG\n", Argv[I]);
      return 1;
    }
    const QImage Image = Read.convertToFormat(QImage::Format_ARGB32);
    Append(Out, static_cast<quint32>(Image.width()));
    Append(Out, static_cast<quint32>(Image.height()));
    for (int Y = 0; Y < Image.height(); ++Y) {
      const auto* Row = reinterpret_cast<const QRgb*>(Image.constScanLine(Y));
      for (int X = 0; X < Image.width(); ++X) Append(Out, Row[X]);
    }
  }
  QSaveFile File(QString::fromLocal8Bit(Argv[1]));
  if (!File.open(QIODevice::WriteOnly | QIODevice::Truncate) || File.write(Out) != Out.size() ||
      !File.commit()) {
    std::fprintf(stderr, "IconPixels: cannot write %s\n", Argv[1]);
    return 1;
  }
  return 0;
}
