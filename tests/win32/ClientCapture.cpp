/*
 * Copies the pixels a window shows into memory, carries them between processes in a file, and
 * describes how two such captures differ. Of gives an empty capture for a window without a client
 * area, and Read for a file it cannot use. The file is the width, the height and then the pixels,
 * as raw memory, so Write and Read must keep the same order and sizes.
 */
#include "ClientCapture.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

TClientCapture TClientCapture::Of(HWND Window) {
  TClientCapture Capture;
  RECT Client{};
  if (!GetClientRect(Window, &Client) || Client.right <= 0 || Client.bottom <= 0) return Capture;
  Capture.Width = Client.right;
  Capture.Height = Client.bottom;
  Capture.Pixels.resize(static_cast<size_t>(Capture.Width) * static_cast<size_t>(Capture.Height));
  // The window's own DC, whatever its clipping, reads what is shown of the
  // whole client area, the children's pixels too.
  HDC Screen = GetDC(Window);
  HDC Memory = CreateCompatibleDC(Screen);
  BITMAPINFO Info{};
  Info.bmiHeader.biSize = sizeof(Info.bmiHeader);
  Info.bmiHeader.biWidth = Capture.Width;
  // A negative height lays the rows top down, the order Pixels keeps. At 32 bits a pixel the rows
  // need no padding, so pixel X,Y is at Y * Width + X in both.
  Info.bmiHeader.biHeight = -Capture.Height;
  Info.bmiHeader.biPlanes = 1;
  Info.bmiHeader.biBitCount = 32;
  Info.bmiHeader.biCompression = BI_RGB;
  void* Bits = nullptr;
  HBITMAP Bitmap = CreateDIBSection(Memory, &Info, DIB_RGB_COLORS, &Bits, nullptr, 0);
  if (Bitmap != nullptr) {
    HGDIOBJ Previous = SelectObject(Memory, Bitmap);
    BitBlt(Memory, 0, 0, Capture.Width, Capture.Height, Screen, 0, 0, SRCCOPY);
    // GDI may still hold the blit in its batch; it has to be done before the bits are read
    // directly.
    GdiFlush();
    const auto* Source = static_cast<const uint32_t*>(Bits);
    // The top byte of a BI_RGB pixel has no defined value; left in, it could make equal colours
    // compare unequal.
    std::transform(Source, Source + Capture.Pixels.size(), Capture.Pixels.begin(),
                   [](uint32_t Pixel) { return Pixel & 0xffffffu; });
    SelectObject(Memory, Previous);
    DeleteObject(Bitmap);
  }
  DeleteDC(Memory);
  ReleaseDC(Window, Screen);
  return Capture;
}

bool TClientCapture::Write(const std::wstring& Path) const {
  std::ofstream File(std::filesystem::path(Path), std::ios::binary);
  File.write(reinterpret_cast<const char*>(&Width), sizeof(Width));
  File.write(reinterpret_cast<const char*>(&Height), sizeof(Height));
  File.write(reinterpret_cast<const char*>(Pixels.data()),
             static_cast<std::streamsize>(Pixels.size() * sizeof(uint32_t)));
  return static_cast<bool>(File);
}

TClientCapture TClientCapture::Read(const std::wstring& Path) {
  TClientCapture Capture;
  std::ifstream File(std::filesystem::path(Path), std::ios::binary);
  File.read(reinterpret_cast<char*>(&Capture.Width), sizeof(Capture.Width));
  File.read(reinterpret_cast<char*>(&Capture.Height), sizeof(Capture.Height));
  // Checked before the sizes set the length of the buffer; a file too short for both fails here
  // too.
  if (!File || Capture.Width <= 0 || Capture.Height <= 0 || Capture.Width > 32767 ||
      Capture.Height > 32767) {
    return {};
  }
  Capture.Pixels.resize(static_cast<size_t>(Capture.Width) * static_cast<size_t>(Capture.Height));
  File.read(reinterpret_cast<char*>(Capture.Pixels.data()),
            static_cast<std::streamsize>(Capture.Pixels.size() * sizeof(uint32_t)));
  return File ? Capture : TClientCapture{};
}

std::string Difference(const TClientCapture& A, const TClientCapture& B) {
  if (A.Width != B.Width || A.Height != B.Height) {
    return "sizes differ: " + std::to_string(A.Width) + "x" + std::to_string(A.Height) + " and " +
           std::to_string(B.Width) + "x" + std::to_string(B.Height);
  }
  size_t Count = 0;
  // The rectangle starts inside out, so the first differing pixel sets all four edges: a lone one
  // at 3,2 gives "3,2 to 3,2", both corners included.
  LONG Left = A.Width, Top = A.Height, Right = -1, Bottom = -1;
  for (LONG Y = 0; Y < A.Height; ++Y) {
    for (LONG X = 0; X < A.Width; ++X) {
      const size_t I =
          static_cast<size_t>(Y) * static_cast<size_t>(A.Width) + static_cast<size_t>(X);
      if (A.Pixels[I] == B.Pixels[I]) continue;
      ++Count;
      Left = std::min(Left, X);
      Top = std::min(Top, Y);
      Right = std::max(Right, X);
      Bottom = std::max(Bottom, Y);
    }
  }
  if (Count == 0) return "none";
  return std::to_string(Count) + " pixels differ, within " + std::to_string(Left) + "," +
         std::to_string(Top) + " to " + std::to_string(Right) + "," + std::to_string(Bottom);
}
