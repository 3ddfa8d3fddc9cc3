// The loader builds a form from any description and refuses, naming it,
// whatever it does not know: a class, property, event, method or field.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "tests/forms/Driver.h"
#include "tests/forms/ProbeForm.h"

namespace {

using json = nlohmann::json;

// Gives a reference into D, so an assignment changes the description in place. Index 0 is the
// button Go and 1 the edit Box; past the end, the JSON library would grow the array with nulls
// instead of failing.
json& Control(json& D, int Index) { return D["controls"][static_cast<size_t>(Index)]; }

struct TBadDescription {
  const char* Case;
  // Works on a description parsed anew for its case, so it may change or erase anything without
  // touching the next case.
  std::function<void(json&)> Spoil;
  const char* Named;  // what the message must name
};

// Each case makes one change to a description that otherwise loads, so the refusal can come only
// from that change. The two integers lie one past either end of 32 bits: 2147483647 is the largest
// and -2147483648 the smallest.
const TBadDescription BadDescriptions[] = {
    {"unknown class", [](json& D) { Control(D, 0)["class"] = "TMemo"; }, "TMemo"},
    {"unknown property", [](json& D) { Control(D, 1)["properties"]["Wordwrap"] = true; }, "Wordwrap"},
    {"unknown form property", [](json& D) { D["properties"]["BorderIcons"] = 1; }, "BorderIcons"},
    {"property of another class", [](json& D) { Control(D, 1)["properties"]["Caption"] = "c"; }, "Caption"},
    {"items of a button", [](json& D) { Control(D, 0)["properties"]["Items"] = json::array({"a"}); }, "Items"},
    {"unknown event", [](json& D) { Control(D, 0)["events"]["OnDblClick"] = "GoClick"; }, "OnDblClick"},
    {"event of a control without it", [](json& D) { Control(D, 1)["events"]["OnClick"] = "GoClick"; }, "OnClick"},
    {"unknown method", [](json& D) { Control(D, 0)["events"]["OnClick"] = "GoClik"; }, "GoClik"},
    {"control without a field",
     [](json& D) {
       // Class and property are both known ones; what is amiss is that no published field bears
       // the name.
       D["controls"].push_back({{"object", "Stray"}, {"class", "TLabel"}, {"properties", {{"Caption", "s"}}}});
     },
     "Stray"},
    {"field without a control", [](json& D) { D["controls"].erase(1); }, "Box"},
    {"field of another class", [](json& D) { Control(D, 1)["class"] = "TButton"; }, "Box"},
    {"unknown entry of a control", [](json& D) { Control(D, 1)["children"] = json::array(); }, "children"},
    {"value of the wrong kind", [](json& D) { Control(D, 1)["properties"]["Left"] = "eight"; }, "Left"},
    {"integer above the largest", [](json& D) { Control(D, 1)["properties"]["Left"] = 2147483648LL; }, "Left"},
    {"integer below the smallest", [](json& D) { Control(D, 1)["properties"]["Top"] = -2147483649LL; }, "Top"},
    {"no pixels per inch", [](json& D) { D["properties"]["PixelsPerInch"] = 0; }, "PixelsPerInch"},
    {"two controls of one name", [](json& D) { Control(D, 1)["object"] = "Go"; }, "Go"},
    {"two controls of one name and class",
     [](json& D) { D["controls"].push_back({{"object", "Go"}, {"class", "TButton"}}); }, "Go"},
};

}  // namespace

TEST(LoaderTest, BadDescriptionsFailNamingWhatIsWrong) {
  for (const TBadDescription& Bad : BadDescriptions) {
    SCOPED_TRACE(Bad.Case);
    json D = json::parse(TProbeForm::Description());
    Bad.Spoil(D);
    // A new form for each case, so no controls or fields are left from a load that failed halfway.
    TProbeForm Form(nullptr);
    try {
      Form.LoadDescription(D.dump(), TProbeForm::Published);
      // Reached only when the load returns without throwing, which would otherwise pass unnoticed.
      ADD_FAILURE() << "the description loaded";
    } catch (const Exception& E) {
      // The name may stand anywhere in the message, so its wording can change while the name
      // stays.
      EXPECT_NE(E.Message().find(Bad.Named), std::string::npos) << E.Message();
    }
  }
}

TEST(LoaderTest, TextThatIsNoDescriptionFails) {
  // The first two are not JSON at all; the last two parse but have the wrong shape, an array for
  // the whole and a number for the controls.
  for (const char* Text : {"", "{", "[1, 2]", "{\"controls\": 5}"}) {
    SCOPED_TRACE(Text);
    TProbeForm Form(nullptr);
    // The type matters: an error of the JSON parser has to come out as the forms' own Exception.
    EXPECT_THROW(Form.LoadDescription(Text, TProbeForm::Published), Exception);
  }
}

TEST(LoaderTest, GoodDescriptionBindsFieldsAndClick) {
  TProbeForm Form(nullptr);
  Form.LoadDescription(TProbeForm::Description(), TProbeForm::Published);
  // The fields are followed below, so a null one must end the test here.
  ASSERT_NE(Form.Go, nullptr);
  ASSERT_NE(Form.Box, nullptr);
  EXPECT_EQ(Form.Go->Name, "Go");
  EXPECT_EQ(Form.Go->Caption(), "go");
  EXPECT_EQ(Form.Box->Text(), "x");
  EXPECT_EQ(Form.Caption(), "Probe");
  ShowForm(Form);
  Click(WidgetOf(Form.Go));
  // The click goes in at the widget, so the count reaches 1 only if the event named in the
  // description was bound to the form's method.
  EXPECT_EQ(Form.Clicks, 1);
}

TEST(LoaderTest, MissingResourceFailsNamingIt) {
  TProbeForm Form(nullptr);
  try {
    // The name is looked up as a resource, so this fails before there is a description to read.
    Form.LoadResource("TNOSUCHFORM", TProbeForm::Published);
    ADD_FAILURE() << "a missing resource loaded";
  } catch (const Exception& E) {
    EXPECT_NE(E.Message().find("TNOSUCHFORM"), std::string::npos) << E.Message();
  }
}
