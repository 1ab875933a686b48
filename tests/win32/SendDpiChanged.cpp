#include <windows.h>

#include <cwchar>
#include <string>

// send_dpi_changed.exe WINDOW DPI FRAME: sends WM_DPICHANGED to WINDOW (a
// number) of another process as Windows would, with DPI in both halves of
// wParam and in lParam the address of a suggested frame written into that
// process, or another lParam no system would give:
//   L,T,R,B   that frame
//   null      lParam 0
//   unmapped  an address in the other process where nothing is mapped
// Exits with 0 when the message was delivered.

namespace {

constexpr UINT DpiChanged = 0x02E0;

bool ParseFrame(const wchar_t* Text, RECT& Frame) {
  return std::swscanf(Text, L"%ld,%ld,%ld,%ld", &Frame.left, &Frame.top, &Frame.right,
                      &Frame.bottom) == 4;
}

// Memory given to the other process for the frame, freed at the end.
class TRemoteFrame {
 public:
  TRemoteFrame(HANDLE Process, const RECT& Frame) : FProcess(Process) {
    FAddress =
        VirtualAllocEx(Process, nullptr, sizeof(Frame), MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (FAddress != nullptr &&
        !WriteProcessMemory(Process, FAddress, &Frame, sizeof(Frame), nullptr)) {
      VirtualFreeEx(Process, FAddress, 0, MEM_RELEASE);
      FAddress = nullptr;
    }
  }
  ~TRemoteFrame() {
    if (FAddress != nullptr) VirtualFreeEx(FProcess, FAddress, 0, MEM_RELEASE);
  }
  TRemoteFrame(const TRemoteFrame&) = delete;
  TRemoteFrame& operator=(const TRemoteFrame&) = delete;
  void* Address() const { return FAddress; }

 private:
  HANDLE FProcess;
  void* FAddress = nullptr;
};

bool Send(HWND Window, UINT Dpi, LPARAM LParam) {
  DWORD_PTR Result = 0;
  return SendMessageTimeoutW(Window, DpiChanged, MAKEWPARAM(Dpi, Dpi), LParam, SMTO_ABORTIFHUNG,
                             10000, &Result) != 0;
}

}  // namespace

int wmain(int Argc, wchar_t** Argv) {
  if (Argc != 4) return 2;
  auto* Window = reinterpret_cast<HWND>(static_cast<INT_PTR>(std::wcstoll(Argv[1], nullptr, 10)));
  const auto Dpi = static_cast<UINT>(std::wcstoul(Argv[2], nullptr, 10));
  const std::wstring Kind = Argv[3];
  if (Kind == L"null") return Send(Window, Dpi, 0) ? 0 : 1;
  DWORD Id = 0;
  GetWindowThreadProcessId(Window, &Id);
  HANDLE Process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE, FALSE, Id);
  if (Process == nullptr) return 1;
  int Code = 1;
  if (Kind == L"unmapped") {
    // Reserved, never committed: mapped to nothing that can be read.
    void* Reserved = VirtualAllocEx(Process, nullptr, 4096, MEM_RESERVE, PAGE_NOACCESS);
    if (Reserved != nullptr) {
      Code = Send(Window, Dpi, reinterpret_cast<LPARAM>(Reserved)) ? 0 : 1;
      VirtualFreeEx(Process, Reserved, 0, MEM_RELEASE);
    }
  } else if (RECT Frame{}; ParseFrame(Kind.c_str(), Frame)) {
    const TRemoteFrame Remote(Process, Frame);
    if (Remote.Address() != nullptr) {
      Code = Send(Window, Dpi, reinterpret_cast<LPARAM>(Remote.Address())) ? 0 : 1;
    }
  } else {
    Code = 2;
  }
  CloseHandle(Process);
  return Code;
}
