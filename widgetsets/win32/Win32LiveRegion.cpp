#include "Win32LiveRegion.h"

#include <oleacc.h>

#include <algorithm>
#include <vector>

#include "StartupTrace.h"
#include "Win32ProcAddress.h"

namespace {

// The GUIDs are written out here, not taken from mingw's import libraries,
// so that the program imports nothing for them: the annotation service is
// oleacc's COM class, found through the registry at run time.
constexpr GUID AccPropServicesClass{
    0xb5f8350b, 0x0548, 0x48b1, {0xa6, 0xee, 0x88, 0xbd, 0x00, 0xb4, 0xa5, 0xe7}};
constexpr GUID AccPropServicesInterface{
    0x6e26e776, 0x04f0, 0x495d, {0x80, 0xe4, 0x33, 0x30, 0x35, 0x2e, 0x31, 0x69}};
// UIAutomationCoreApi.h's LiveSetting_Property_GUID.
constexpr GUID LiveSettingProperty{
    0xc12bcd8e, 0x2a8e, 0x4950, {0x8a, 0xe7, 0x36, 0x25, 0x11, 0x1d, 0x58, 0xeb}};
// UIAutomationCore.h's LiveSetting enumeration.
constexpr LONG Polite = 1;
// Windows 8's EVENT_OBJECT_LIVEREGIONCHANGED, which headers for Vista lack.
constexpr DWORD LiveRegionChanged = 0x8019;

using TCoInitializeEx = HRESULT(WINAPI*)(LPVOID, DWORD);
using TCoCreateInstance = HRESULT(WINAPI*)(REFCLSID, LPUNKNOWN, DWORD, REFIID, LPVOID*);
using TCoUninitialize = void(WINAPI*)();

struct TState {
  // The live regions, in the order they were made.
  std::vector<HWND> Regions;
  // ObjectAsked has tried to start COM; it tries once.
  bool Started = false;
  bool ComInitialized = false;
  TCoCreateInstance CoCreateInstance = nullptr;
  TCoUninitialize CoUninitialize = nullptr;
};
TState State;

// ole32 is one of the system's known DLLs: Windows loads it from its own
// folder whatever the search path holds.
// https://learn.microsoft.com/windows/win32/dlls/dynamic-link-library-search-order
void StartCom() {
  State.Started = true;
  HMODULE Ole32 = LoadLibraryW(L"ole32.dll");
  if (Ole32 == nullptr) return;
  const auto Initialize = Win32ProcAddress<TCoInitializeEx>(Ole32, "CoInitializeEx");
  State.CoCreateInstance = Win32ProcAddress<TCoCreateInstance>(Ole32, "CoCreateInstance");
  State.CoUninitialize = Win32ProcAddress<TCoUninitialize>(Ole32, "CoUninitialize");
  if (Initialize == nullptr || State.CoCreateInstance == nullptr ||
      State.CoUninitialize == nullptr) {
    State.CoCreateInstance = nullptr;
    return;
  }
  // S_FALSE too: COM was started on this thread already, and wants its
  // CoUninitialize all the same.
  State.ComInitialized = SUCCEEDED(Initialize(nullptr, COINIT_APARTMENTTHREADED));
  if (!State.ComInitialized) State.CoCreateInstance = nullptr;
  StartupTrace("com");
}

// Where there is no annotation service the control stays a plain label.
void Mark(HWND Static) {
  if (State.CoCreateInstance == nullptr) return;
  IAccPropServices* Services = nullptr;
  if (FAILED(State.CoCreateInstance(AccPropServicesClass, nullptr, CLSCTX_INPROC_SERVER,
                                    AccPropServicesInterface,
                                    reinterpret_cast<void**>(&Services)))) {
    return;
  }
  VARIANT Value{};
  Value.vt = VT_I4;
  Value.lVal = Polite;
  Services->SetHwndProp(Static, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, LiveSettingProperty,
                        Value);
  Services->Release();
}

}  // namespace

void Win32LiveRegion::Add(HWND Static) {
  State.Regions.push_back(Static);
  if (State.Started) Mark(Static);
}

void Win32LiveRegion::Remove(HWND Static) { std::erase(State.Regions, Static); }

void Win32LiveRegion::ObjectAsked(HWND Window) {
  if (State.Started ||
      std::find(State.Regions.begin(), State.Regions.end(), Window) == State.Regions.end()) {
    return;
  }
  StartCom();
  for (HWND Region : State.Regions) Mark(Region);
}

void Win32LiveRegion::Changed(HWND Static) {
  NotifyWinEvent(LiveRegionChanged, Static, OBJID_CLIENT, CHILDID_SELF);
}

void Win32LiveRegion::Release() {
  if (State.ComInitialized) State.CoUninitialize();
  State = TState{};
}
