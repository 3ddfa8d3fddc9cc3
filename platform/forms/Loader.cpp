// The form-description loader: builds a form from its JSON description. The
// only file of the library that reads JSON.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "platform/forms/Backend.h"

namespace {

// Properties in the order they are written.
using json = nlohmann::ordered_json;

// Never returns, so callers can use the result of a lookup right after the check that calls this.
[[noreturn]] void LoadError(const std::string& What) { throw Exception(What); }

// Object and Property serve only to name the culprit in the message. A number written as 12.0 is a
// float to the parser and is refused too.
int IntValue(const json& V, const std::string& Object, const std::string& Property) {
  // The type is tested first because get on a string or an object would throw the JSON library's
  // own exception instead of Exception.
  if (!V.is_number_integer() || V.get<long long>() < INT_MIN || V.get<long long>() > INT_MAX)
    LoadError("Invalid value of property " + Object + "." + Property);
  return V.get<int>();
}

std::string StringValue(const json& V, const std::string& Object, const std::string& Property) {
  if (!V.is_string()) LoadError("Invalid value of property " + Object + "." + Property);
  return V.get<std::string>();
}

bool BoolValue(const json& V, const std::string& Object, const std::string& Property) {
  if (!V.is_boolean()) LoadError("Invalid value of property " + Object + "." + Property);
  return V.get<bool>();
}

TColor ColorValue(const json& V, const std::string& Object, const std::string& Property) {
  // Red sits in the lowest byte and blue in the third, so clRed is 0x0000FF and clBlue 0xFF0000.
  static const std::map<std::string, TColor> Named = {
      {"clBlack", 0x000000},      {"clWhite", 0xFFFFFF},    {"clRed", 0x0000FF},
      {"clLime", 0x00FF00},       {"clBlue", 0xFF0000},     {"clWindowText", clWindowText},
      {"clBtnFace", clBtnFace},   {"clWindow", clWindow},
  };
  if (V.is_string()) {
    const auto It = Named.find(V.get<std::string>());
    if (It == Named.end()) LoadError("Unknown colour " + V.get<std::string>() + " of " + Object + "." + Property);
    return It->second;
  }
  // Takes the signed and the unsigned spelling of the same 32 bits: -16777211 and 4278190085 both
  // become 0xFF000005.
  if (!V.is_number_integer() || V.get<long long>() < INT32_MIN || V.get<long long>() > UINT32_MAX)
    LoadError("Invalid value of property " + Object + "." + Property);
  return static_cast<TColor>(static_cast<uint32_t>(V.get<long long>()));
}

// One property's value as the controls read it.
class TJsonValue final : public TPropertyValue {
 public:
  TJsonValue(const json& V, const std::string& Object, const std::string& Property)
      : V_(V), Object_(Object), Property_(Property) {}
  int AsInteger() const override { return IntValue(V_, Object_, Property_); }
  std::string AsString() const override { return StringValue(V_, Object_, Property_); }
  bool AsBoolean() const override { return BoolValue(V_, Object_, Property_); }
  TColor AsColor() const override { return ColorValue(V_, Object_, Property_); }
  // An empty array gives an empty list; a single element that is not a string refuses the whole
  // property.
  TStrings AsStrings() const override {
    if (!V_.is_array()) LoadError("Invalid value of property " + Object_ + "." + Property_);
    TStrings Strings;
    for (const auto& S : V_) Strings.push_back(StringValue(S, Object_, Property_));
    return Strings;
  }

 private:
  // References, not copies: the object must not outlive the JSON document or the names.
  // SetProperties keeps to this by making a temporary for each call.
  const json& V_;
  const std::string& Object_;
  const std::string& Property_;
};

// Sets each property of Props on C; anything C does not know is an error.
void SetProperties(TControl& C, const json& Props, const std::string& Object) {
  // Needed before items(), which would walk an array too, with its indices as keys.
  if (!Props.is_object()) LoadError("Invalid properties of " + Object);
  // Order matters where properties affect each other: ParentColor true followed by Color ends with
  // ParentColor false, the reverse order with true. Properties set before an error stay set.
  for (const auto& [Key, V] : Props.items())
    if (!C.SetProperty(Key, TJsonValue(V, Object, Key))) LoadError("Unknown property " + Key + " of " + Object);
}

// The control classes a description may name.
template <class T>
TControl* Create(TComponent* Owner) {
  return new T(Owner);
}
// The class is looked up by its exact name, and each entry is a plain function pointer with the
// same signature. A new control class needs an entry here before a description can name it.
const std::map<std::string, TControl* (*)(TComponent*), std::less<>> ControlClasses = {
    {"TLabel", Create<TLabel>},
    {"TEdit", Create<TEdit>},
    {"TButton", Create<TButton>},
    {"TRadioGroup", Create<TRadioGroup>},
};

}  // namespace

// Works in a fixed order: parse, the form's own properties, each control with its properties, then
// event handlers and published fields. Nothing is rolled back when an error throws, so the name
// and the controls made so far remain on the form.
void TForm::LoadDescription(std::string_view Text, const TPublished& Published) {
  json Doc;
  try {
    Doc = json::parse(Text);
  } catch (const json::exception& E) {
    LoadError(std::string("Invalid form description: ") + E.what());
  }
  if (!Doc.is_object()) LoadError("Invalid form description");
  for (const auto& [Key, V] : Doc.items())
    if (Key != "object" && Key != "class" && Key != "properties" && Key != "controls")
      LoadError("Unknown entry " + Key + " of the form description");

  const int Screen = forms::ScreenDensity();
  // contains comes first because Doc is not const, and [] on a missing key would add a null entry
  // to it.
  const std::string FormName = Doc.contains("object") ? StringValue(Doc["object"], "form", "object") : "";
  Name = FormName;
  int Design = 96;
  if (Doc.contains("properties")) {
    const json& Props = Doc["properties"];
    if (!Props.is_object()) LoadError("Invalid properties of " + FormName);
    // Read ahead of the other properties, wherever it stands among them, so that the density is
    // set before the first of them is applied. SetProperties meets it again later, and there
    // TForm::SetProperty only checks that it is an integer.
    if (Props.contains("PixelsPerInch")) Design = IntValue(Props["PixelsPerInch"], FormName, "PixelsPerInch");
    if (Design <= 0) LoadError("Invalid value of property " + FormName + ".PixelsPerInch");
    SetDensity(Screen, Design);
    SetProperties(*this, Props, FormName);
  } else {
    SetDensity(Screen, Design);
  }
  PixelsPerInch_ = Screen;

  std::map<std::string, TComponent*> ByName;
  // Slots inside the controls, paired with method names. They are filled only after the last
  // control is loaded, so no described handler is in place while properties are still being set.
  std::vector<std::pair<TNotifyEvent*, std::string>> Events;
  if (Doc.contains("controls")) {
    const json& List = Doc["controls"];
    if (!List.is_array()) LoadError("Invalid controls of " + FormName);
    for (const json& Item : List) {
      if (!Item.is_object()) LoadError("Invalid control of " + FormName);
      for (const auto& [Key, V] : Item.items())
        if (Key != "object" && Key != "class" && Key != "properties" && Key != "events")
          LoadError("Unknown entry " + Key + " of a control of " + FormName);
      const std::string Object = Item.contains("object") ? StringValue(Item["object"], "control", "object") : "";
      const std::string Class = Item.contains("class") ? StringValue(Item["class"], Object, "class") : "";
      // A missing name and an empty one both end here, since a missing entry was read as an empty
      // string.
      if (Object.empty()) LoadError("A control of " + FormName + " has no name");
      if (ByName.count(Object) != 0) LoadError("Duplicate control " + Object);
      const auto Made = ControlClasses.find(Class);
      if (Made == ControlClasses.end()) LoadError("Unknown class " + Class + " of " + Object);
      TControl* C = Made->second(this);
      C->Name = Object;
      ByName[Object] = C;
      InsertControl(C);
      C->SetDensity(Screen, Design);
      // The form's own properties are already applied, so Color_ is the described colour. The flag
      // is set again after SetColor, as in PassColorToControls; a Color among the control's own
      // properties then clears it.
      if (C->ParentColor()) C->SetColor(Color_), C->SetParentColor(true);
      C->SetFont(Font_);  // the form's, until the control's own properties say otherwise
      if (Item.contains("properties")) SetProperties(*C, Item["properties"], Object);
      // Called even for a control without properties, and after all of them: TRadioGroup selects
      // its item here because Items may be written after ItemIndex.
      C->Loaded();
      if (Item.contains("events")) {
        const json& Ev = Item["events"];
        if (!Ev.is_object()) LoadError("Invalid events of " + Object);
        for (const auto& [Key, V] : Ev.items()) {
          TNotifyEvent* Slot = C->Event(Key);
          if (Slot == nullptr) LoadError("Unknown event " + Key + " of " + Object);
          Events.emplace_back(Slot, StringValue(V, Object, Key));
        }
      }
    }
  }

  // Method names are matched exactly against the published ones, and Bind ties the method found to
  // this form.
  for (auto& [Slot, Method] : Events) {
    const auto& Methods = Published.Methods();
    const auto It = std::find_if(Methods.begin(), Methods.end(), [&](const auto& M) { return M.Name == Method; });
    if (It == Methods.end()) LoadError("Unknown method " + Method + " of " + FormName);
    *Slot = It->Bind(*this);
  }
  // Fields and controls must match both ways. This loop refuses a field without a control or of
  // another class; the next one refuses a control that has no field.
  for (const auto& Field : Published.Fields()) {
    const auto It = ByName.find(Field.Name);
    if (It == ByName.end()) LoadError("Field " + Field.Name + " of " + FormName + " has no control");
    if (!Field.Bind(*this, It->second)) LoadError("Field " + Field.Name + " of " + FormName + " is of another class");
  }
  for (const auto& [ControlName, Component] : ByName) {
    const auto& Fields = Published.Fields();
    if (std::none_of(Fields.begin(), Fields.end(), [&](const auto& F) { return F.Name == ControlName; }))
      LoadError("Unknown field " + ControlName + " of " + FormName);
  }
  // Comes last, so a description that fails any check above never gets this far.
  ApplyBounds();
}

// An unknown resource name throws from FindResource before the form is touched.
void TForm::LoadResource(std::string_view ResourceName, const TPublished& Published) {
  LoadDescription(FindResource(ResourceName), Published);
}
