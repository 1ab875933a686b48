#include "Win32LiveRegion.h"

#include <oleacc.h>

namespace {

// The GUIDs are written out here, not taken from mingw's import libraries,
// so that the program imports nothing but ole32 for them: the annotation
// service is oleacc's COM class, found through the registry at run time.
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

}  // namespace

bool Win32LiveRegion::Mark(HWND Static) {
  IAccPropServices* Services = nullptr;
  if (FAILED(CoCreateInstance(AccPropServicesClass, nullptr, CLSCTX_INPROC_SERVER,
                              AccPropServicesInterface, reinterpret_cast<void**>(&Services)))) {
    return false;
  }
  VARIANT Value{};
  Value.vt = VT_I4;
  Value.lVal = Polite;
  const HRESULT Set =
      Services->SetHwndProp(Static, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF,
                            LiveSettingProperty, Value);
  Services->Release();
  return SUCCEEDED(Set);
}

void Win32LiveRegion::Changed(HWND Static) {
  NotifyWinEvent(LiveRegionChanged, Static, OBJID_CLIENT, CHILDID_SELF);
}
