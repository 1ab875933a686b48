// The built program read through UI Automation's client side in a process of
// its own, as Windows screen readers read it: the window's controls with
// their names and control types, and the answer label, a live region, after
// DoIt. Where the system lacks a call a client needs, the test is skipped
// with the call that failed: Wine serves only some of UI Automation.
#include <windows.h>
#include <gtest/gtest.h>
#include <oleacc.h>

#include <cstdio>
#include <string>
#include <vector>

#include "RunningProgram.h"
#include "UiaClient.h"

namespace {

// A COM reference, released when it goes.
template <class T>
class TRef {
 public:
  TRef() = default;
  TRef(const TRef&) = delete;
  TRef& operator=(const TRef&) = delete;
  ~TRef() {
    if (FObject != nullptr) FObject->Release();
  }
  T** operator&() { return &FObject; }
  T* operator->() const { return FObject; }
  T* Get() const { return FObject; }

 private:
  T* FObject = nullptr;
};

std::string Hex(HRESULT Result) {
  char Text[16] = {};
  std::snprintf(Text, sizeof(Text), "0x%08lx", static_cast<unsigned long>(Result));
  return Text;
}

std::string Narrow(const std::wstring& Text) {
  std::string Out;
  for (wchar_t C : Text) Out += C < 0x80 ? static_cast<char>(C) : '?';
  return Out;
}

struct TSeen {
  std::wstring Name;
  int Type = 0;
  bool operator==(const TSeen&) const = default;
  // What a failed EXPECT_EQ prints; clangd's --check, which does not
  // instantiate GoogleTest's printer, takes it for unused.
  [[maybe_unused]] friend std::ostream& operator<<(std::ostream& Out, const TSeen& Seen) {
    return Out << "\"" << Narrow(Seen.Name) << "\" of type " << Seen.Type;
  }
};

// A control as Windows' UI Automation gives it: its window class and text,
// the name and control type a client reads. An edit's name is what the
// system gives an edit with no label before it; null here.
struct TControlRow {
  const wchar_t* Class;
  const wchar_t* Text;
  const wchar_t* Name;
  int Type;
};

// In the window's order, which UI Automation takes from the windows'.
const TControlRow Rows[] = {
    {L"Button", L"&Quit", L"Quit", Uia::ButtonType},
    {L"Edit", L"70", nullptr, Uia::EditType},
    {L"Edit", L"30", nullptr, Uia::EditType},
    {L"Edit", L"10", nullptr, Uia::EditType},
    {L"Edit", L"20", nullptr, Uia::EditType},
    {L"Edit", L"40", nullptr, Uia::EditType},
    {L"Edit", L"50", nullptr, Uia::EditType},
    {L"Button", L"DoIt", L"DoIt", Uia::ButtonType},
    {L"Static", L"Answer is: ", L"Answer is: ", Uia::TextType},
    {L"Static", L"----", L"----", Uia::TextType},
};

class UiaClient : public RunningProgram {
 protected:
  void SetUp() override {
    RunningProgram::SetUp();
    if (HasFatalFailure()) return;
    const HRESULT Made =
        CoCreateInstance(Uia::AutomationClass, nullptr, CLSCTX_INPROC_SERVER,
                         Uia::AutomationInterface, reinterpret_cast<void**>(&Automation));
    if (FAILED(Made)) GTEST_SKIP() << "CoCreateInstance(CUIAutomation): " << Hex(Made);
  }

  // The element of Window; null, with the reason in Missing, where the
  // system cannot give it.
  void ElementOf(HWND Window, Uia::IElement** Element) {
    const HRESULT Result = Automation->ElementFromHandle(Window, Element);
    if (FAILED(Result) || *Element == nullptr) {
      Missing = "IUIAutomation::ElementFromHandle: " + Hex(Result);
    }
  }

  // The name and control type of Element, or the call that failed in Missing.
  TSeen Seen(Uia::IElement* Element) {
    TSeen Out;
    BSTR Name = nullptr;
    HRESULT Result = Element->get_CurrentName(&Name);
    if (FAILED(Result)) {
      Missing = "IUIAutomationElement::get_CurrentName: " + Hex(Result);
      return Out;
    }
    if (Name != nullptr) Out.Name.assign(Name, SysStringLen(Name));
    SysFreeString(Name);
    Result = Element->get_CurrentControlType(&Out.Type);
    if (FAILED(Result)) Missing = "IUIAutomationElement::get_CurrentControlType: " + Hex(Result);
    return Out;
  }

  // The live setting of Element, or -1 with the call that failed in Missing.
  int LiveSetting(Uia::IElement* Element) {
    VARIANT Value{};
    const HRESULT Result = Element->GetCurrentPropertyValue(Uia::LiveSettingProperty, &Value);
    if (FAILED(Result)) {
      Missing = "IUIAutomationElement::GetCurrentPropertyValue(LiveSetting): " + Hex(Result);
      return -1;
    }
    const int Setting = Value.vt == VT_I4 ? static_cast<int>(Value.lVal) : -1;
    VariantClear(&Value);
    return Setting;
  }

  // What the client reads of a control of Row's class and text that this
  // process makes: the system's own control, where the program's must read
  // the same.
  TSeen Reference(const TControlRow& Row) {
    HWND Window = CreateWindowExW(0, Row.Class, Row.Text, WS_POPUP, 0, 0, 80, 24, nullptr, nullptr,
                                  nullptr, nullptr);
    EXPECT_NE(Window, nullptr);
    TSeen Out;
    TRef<Uia::IElement> Element;
    ElementOf(Window, &Element);
    if (Missing.empty()) Out = Seen(Element.Get());
    DestroyWindow(Window);
    return Out;
  }

  // The controls read from the program, each against the system's own of
  // its kind and against Windows' name and type. Where the system's own
  // differs from Windows', that is the system's lack: it goes into Gaps and
  // the program's control is held to the system's.
  void ExpectControls(const std::vector<TSeen>& Seen) {
    ASSERT_EQ(Seen.size(), std::size(Rows));
    for (size_t I = 0; I < Seen.size(); ++I) {
      const TControlRow& Row = Rows[I];
      const TSeen System = Reference(Row);
      if (!Missing.empty()) return;
      EXPECT_EQ(Seen[I], System) << "control " << I << " reads unlike the system's own";
      if (Row.Name != nullptr && System.Name != Row.Name) {
        Gap("the name \"" + Narrow(System.Name) + "\" of a system " + Narrow(Row.Class) +
            " with the text \"" + Narrow(Row.Text) + "\"");
      }
      if (System.Type != Row.Type) {
        Gap("control type " + std::to_string(System.Type) + " for a system " + Narrow(Row.Class) +
            ", not " + std::to_string(Row.Type));
      }
    }
  }

  void Gap(const std::string& What) {
    if (Gaps.find(What) == std::string::npos) {
      Gaps += (Gaps.empty() ? "IUIAutomationElement gives " : "; ") + What;
    }
  }

  void TearDown() override {
    if (Automation != nullptr) Automation->Release();
    RunningProgram::TearDown();
  }

  Uia::IAutomation* Automation = nullptr;
  // The call a client needs that the system failed.
  std::string Missing;
  // Where the system's own controls read otherwise than on Windows.
  std::string Gaps;
};

TEST_F(UiaClient, SeesTheTenControlsWithTheirNamesAndControlTypes) {
  TRef<Uia::IElement> Window;
  ElementOf(Form, &Window);
  if (!Missing.empty()) GTEST_SKIP() << Missing;
  TRef<Uia::ICondition> All;
  HRESULT Result = Automation->CreateTrueCondition(&All);
  if (FAILED(Result)) GTEST_SKIP() << "IUIAutomation::CreateTrueCondition: " << Hex(Result);
  TRef<Uia::IElementArray> Children;
  Result = Window->FindAll(Uia::ChildrenScope, All.Get(), &Children);
  if (FAILED(Result)) {
    GTEST_SKIP() << "IUIAutomationElement::FindAll(TreeScope_Children): " << Hex(Result);
  }
  // Windows gives an empty array, never none, for a window with no children.
  if (Children.Get() == nullptr) {
    GTEST_SKIP() << "IUIAutomationElement::FindAll(TreeScope_Children) finds no child";
  }
  int Length = 0;
  ASSERT_EQ(Children->get_Length(&Length), S_OK);
  std::vector<TSeen> Controls;
  for (int I = 0; I < Length; ++I) {
    TRef<Uia::IElement> Child;
    Result = Children->GetElement(I, &Child);
    if (FAILED(Result)) GTEST_SKIP() << "IUIAutomationElementArray::GetElement: " << Hex(Result);
    Controls.push_back(Seen(Child.Get()));
    if (!Missing.empty()) GTEST_SKIP() << Missing;
  }
  ExpectControls(Controls);
  if (!Missing.empty() || !Gaps.empty()) GTEST_SKIP() << Missing << Gaps;
}

// A screen reader also meets each control on its own, from the window that
// has the focus or raised an event.
TEST_F(UiaClient, SeesEachControlFromItsWindowWithItsNameAndControlType) {
  std::vector<TSeen> Controls;
  for (HWND Child = GetWindow(Form, GW_CHILD); Child != nullptr;
       Child = GetWindow(Child, GW_HWNDNEXT)) {
    TRef<Uia::IElement> Element;
    ElementOf(Child, &Element);
    if (!Missing.empty()) GTEST_SKIP() << Missing;
    Controls.push_back(Seen(Element.Get()));
    if (!Missing.empty()) GTEST_SKIP() << Missing;
  }
  ExpectControls(Controls);
  if (!Missing.empty() || !Gaps.empty()) GTEST_SKIP() << Missing << Gaps;
}

// The annotation the program gives its answer label is oleacc's; a client
// reads it only where the system's UI Automation serves annotations. This
// process annotates a label of its own first to learn whether it does.
class UiaAnnotation : public UiaClient {
 protected:
  void SetUp() override {
    UiaClient::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    Own = CreateWindowExW(0, L"Static", L"own", WS_POPUP, 0, 0, 40, 20, nullptr, nullptr, nullptr,
                          nullptr);
    ASSERT_NE(Own, nullptr);
    TRef<IAccPropServices> Services;
    HRESULT Result = CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER,
                                      IID_IAccPropServices, reinterpret_cast<void**>(&Services));
    if (FAILED(Result)) GTEST_SKIP() << "CoCreateInstance(CAccPropServices): " << Hex(Result);
    VARIANT Value{};
    Value.vt = VT_I4;
    Value.lVal = Uia::Polite;
    // UIAutomationCoreApi.h's LiveSetting_Property_GUID.
    constexpr GUID LiveSettingGuid{
        0xc12bcd8e, 0x2a8e, 0x4950, {0x8a, 0xe7, 0x36, 0x25, 0x11, 0x1d, 0x58, 0xeb}};
    Result = Services->SetHwndProp(Own, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF,
                                   LiveSettingGuid, Value);
    if (FAILED(Result)) GTEST_SKIP() << "IAccPropServices::SetHwndProp: " << Hex(Result);
    TRef<Uia::IElement> Element;
    ElementOf(Own, &Element);
    if (!Missing.empty()) GTEST_SKIP() << Missing;
    const int Setting = LiveSetting(Element.Get());
    if (!Missing.empty()) GTEST_SKIP() << Missing;
    if (Setting != Uia::Polite) {
      GTEST_SKIP() << "IUIAutomationElement::GetCurrentPropertyValue(LiveSetting) gives " << Setting
                   << " for a label that SetHwndProp made polite";
    }
  }
  void TearDown() override {
    if (Own != nullptr) DestroyWindow(Own);
    UiaClient::TearDown();
  }

  HWND Own = nullptr;
};

// The answer label's element, taken before DoIt, and the answer it shows after.
void PressDoIt(HWND Form, std::wstring& Shown) {
  HWND Answer = ChildWith(Form, L"Static", L"----");
  HWND DoIt = ChildWith(Form, L"Button", L"DoIt");
  ASSERT_TRUE(Answer != nullptr && DoIt != nullptr);
  PostMessageW(DoIt, BM_CLICK, 0, 0);
  for (const DWORD Deadline = GetTickCount() + ProgramTimeout;
       TextOf(Answer) == L"----" && !Expired(Deadline); Sleep(10)) {
    Pump();
  }
  Shown = TextOf(Answer);
  ASSERT_EQ(Shown.substr(0, 2), L"26");
}

TEST_F(UiaClient, TheAnswerLabelIsNamedByTheNewAnswerAfterDoIt) {
  TRef<Uia::IElement> Element;
  ElementOf(ChildWith(Form, L"Static", L"----"), &Element);
  if (!Missing.empty()) GTEST_SKIP() << Missing;
  std::wstring Shown;
  ASSERT_NO_FATAL_FAILURE(PressDoIt(Form, Shown));
  const TSeen After = Seen(Element.Get());
  if (!Missing.empty()) GTEST_SKIP() << Missing;
  EXPECT_EQ(After.Name, Shown);
}

TEST_F(UiaAnnotation, TheAnswerLabelIsAPoliteLiveRegionBeforeAndAfterDoIt) {
  TRef<Uia::IElement> Element;
  ElementOf(ChildWith(Form, L"Static", L"----"), &Element);
  if (!Missing.empty()) GTEST_SKIP() << Missing;
  EXPECT_EQ(LiveSetting(Element.Get()), Uia::Polite) << Missing;
  std::wstring Shown;
  ASSERT_NO_FATAL_FAILURE(PressDoIt(Form, Shown));
  EXPECT_EQ(LiveSetting(Element.Get()), Uia::Polite) << Missing;
}

}  // namespace
