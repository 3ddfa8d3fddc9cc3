// The parts of UI Automation's provider side that the list box uses and
// mingw-w64's headers (10.0) do not declare: the value and text patterns'
// interfaces, their identifiers, the events, attributes and errors, and the
// calls of uiautomationcore.dll, which has no import library there, found at
// run time. (Its uiautomationcoreapi.h names a parameter "new", which is no C++.)
#pragma once

#include <windows.h>
#include <ole2.h>
#include <uiautomationcore.h>
#include <uiautomationclient.h>

namespace forms::automation {

// These numbers cross the COM boundary as plain integers, running from 0 for a character to 6 for
// the whole document, smallest unit to largest. A new entry in the middle would shift those after
// it and make a client's request mean another unit.
enum TTextUnit { UnitCharacter = 0, UnitFormat, UnitWord, UnitLine, UnitParagraph, UnitPage, UnitDocument };
// CompareEndpoints and MoveEndpointByRange take one of these for each range, so the start of one
// range can be set against the end of another.
enum TEndpoint { EndpointStart = 0, EndpointEnd = 1 };
enum TSupportedSelection { SelectionNone = 0, SelectionSingle = 1 };
// Passed by value to RangeFromPoint, so its layout is part of the call: two doubles, X first, 16
// bytes. Another field or a change to float would break the arguments after it.
struct TPoint {
  double X, Y;
};

constexpr PATTERNID ValuePatternId = 10002, TextPatternId = 10014;
constexpr CONTROLTYPEID EditControlTypeId = 50004;
constexpr EVENTID TextSelectionChangedEventId = 20014, TextChangedEventId = 20015;
constexpr TEXTATTRIBUTEID IsReadOnlyAttributeId = 40015;
// The literal is too big for a signed 32-bit HRESULT, hence the cast. 0x80040201 becomes
// -2147220991, and being negative it counts as a failure for FAILED.
constexpr HRESULT ElementNotAvailable = static_cast<HRESULT>(0x80040201);
constexpr HRESULT ElementNotEnabled = static_cast<HRESULT>(0x80040200);
constexpr HRESULT InvalidOperation = static_cast<HRESULT>(0x80131509);
// WM_GETOBJECT's object for a window's own provider.
constexpr LONG RootObjectId = -25;

struct ITextRangeProvider;

// A client calls by position in the virtual table, after the three methods of IUnknown: the order
// and signatures below must stay as they are, and nothing may be added between them.
MIDL_INTERFACE("c7935180-6fb3-4201-b174-7df73adbf64a")
IValueProvider : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE SetValue(LPCWSTR Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Value(BSTR* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_IsReadOnly(BOOL* ReadOnly) = 0;
};

// Ranges, strings and arrays handed out through the pointers pass to the caller, who releases or
// frees them. The two moves by unit report in Moved the count really made, which is smaller than
// Count when the text ends first.
MIDL_INTERFACE("5347ad7b-c355-46f8-aff5-909033582f63")
ITextRangeProvider : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Clone(ITextRangeProvider** Out) = 0;
  virtual HRESULT STDMETHODCALLTYPE Compare(ITextRangeProvider* Range, BOOL* Same) = 0;
  virtual HRESULT STDMETHODCALLTYPE CompareEndpoints(TEndpoint Endpoint, ITextRangeProvider* Target,
                                                     TEndpoint TargetEndpoint, int* Difference) = 0;
  virtual HRESULT STDMETHODCALLTYPE ExpandToEnclosingUnit(TTextUnit Unit) = 0;
  virtual HRESULT STDMETHODCALLTYPE FindAttribute(TEXTATTRIBUTEID Attribute, VARIANT Value, BOOL Backward,
                                                  ITextRangeProvider** Out) = 0;
  virtual HRESULT STDMETHODCALLTYPE FindText(BSTR Text, BOOL Backward, BOOL IgnoreCase, ITextRangeProvider** Out) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetAttributeValue(TEXTATTRIBUTEID Attribute, VARIANT* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetBoundingRectangles(SAFEARRAY** Rectangles) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetEnclosingElement(IRawElementProviderSimple** Element) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetText(int MaxLength, BSTR* Text) = 0;
  virtual HRESULT STDMETHODCALLTYPE Move(TTextUnit Unit, int Count, int* Moved) = 0;
  virtual HRESULT STDMETHODCALLTYPE MoveEndpointByUnit(TEndpoint Endpoint, TTextUnit Unit, int Count, int* Moved) = 0;
  virtual HRESULT STDMETHODCALLTYPE MoveEndpointByRange(TEndpoint Endpoint, ITextRangeProvider* Target,
                                                        TEndpoint TargetEndpoint) = 0;
  virtual HRESULT STDMETHODCALLTYPE Select() = 0;
  virtual HRESULT STDMETHODCALLTYPE AddToSelection() = 0;
  virtual HRESULT STDMETHODCALLTYPE RemoveFromSelection() = 0;
  virtual HRESULT STDMETHODCALLTYPE ScrollIntoView(BOOL AlignToTop) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetChildren(SAFEARRAY** Children) = 0;
};

MIDL_INTERFACE("3589c92c-63f3-4367-99bb-ada653b77cf2")
ITextProvider : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetSelection(SAFEARRAY** Ranges) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetVisibleRanges(SAFEARRAY** Ranges) = 0;
  virtual HRESULT STDMETHODCALLTYPE RangeFromChild(IRawElementProviderSimple* Child, ITextRangeProvider** Out) = 0;
  virtual HRESULT STDMETHODCALLTYPE RangeFromPoint(TPoint Point, ITextRangeProvider** Out) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_DocumentRange(ITextRangeProvider** Out) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_SupportedTextSelection(TSupportedSelection* Supported) = 0;
};

// The interfaces' identifiers, defined once (ListAutomation.cpp).
extern const IID IID_IValueProvider, IID_ITextProvider, IID_ITextRangeProvider;

// uiautomationcore.dll's calls, null where the system has no such call.
struct TCore {
  // Its result is what the window procedure returns for WM_GETOBJECT, with the message's own W and
  // L passed through.
  LRESULT(WINAPI* ReturnRawElementProvider)(HWND, WPARAM, LPARAM, IRawElementProviderSimple*) = nullptr;
  HRESULT(WINAPI* HostProviderFromHwnd)(HWND, IRawElementProviderSimple**) = nullptr;
  HRESULT(WINAPI* RaiseAutomationEvent)(IRawElementProviderSimple*, EVENTID) = nullptr;
  // Lets the work of raising an event be skipped when no client would hear it.
  BOOL(WINAPI* ClientsAreListening)() = nullptr;
  HRESULT(WINAPI* DisconnectProvider)(IRawElementProviderSimple*) = nullptr;
  // Gives the marker object that GetAttributeValue returns for an attribute the text does not
  // support, which differs from an empty value.
  HRESULT(WINAPI* GetReservedNotSupportedValue)(IUnknown**) = nullptr;
};
// Test each pointer before its call, since one may be null while others are set.
const TCore& Core();

}  // namespace forms::automation
