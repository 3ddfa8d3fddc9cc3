// Ownership of components, without a display: a component goes with its owner,
// once, and one whose construction fails leaves its owner as it was.
#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <string>
#include <vector>

#include "platform/forms/Forms.h"

namespace {

// Writes its name to a log when it goes, to see what was freed and how often.
class TLogged : public TComponent {
 public:
  TLogged(TComponent* Owner, std::string Tag, std::vector<std::string>& Log)
      : TComponent(Owner), Tag_(std::move(Tag)), Log_(Log) {}
  ~TLogged() override { Log_.push_back(Tag_); }

 private:
  std::string Tag_;
  std::vector<std::string>& Log_;
};

// Fails after its base registered with the owner, as a control does when there
// is no memory for its widget.
class TFailingComponent : public TComponent {
 public:
  explicit TFailingComponent(TComponent* Owner) : TComponent(Owner) { throw std::bad_alloc(); }
};
// The same after the widget of a real control was made.
class TFailingButton : public TButton {
 public:
  explicit TFailingButton(TComponent* Owner) : TButton(Owner) { throw std::bad_alloc(); }
};

TEST(Components, AConstructionThatFailsLeavesTheOwnerAsItWas) {
  struct TCase {
    const char* Name;
    void (*Create)(TComponent* Owner);
  };
  const TCase Cases[] = {
      {"component", [](TComponent* O) { new TFailingComponent(O); }},
      {"control with its widget", [](TComponent* O) { new TFailingButton(O); }},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    std::vector<std::string> Log;
    auto Owner = std::make_unique<TComponent>(nullptr);
    auto* First = new TLogged(Owner.get(), "first", Log);
    auto* Second = new TLogged(Owner.get(), "second", Log);
    EXPECT_THROW(C.Create(Owner.get()), std::bad_alloc);
    const bool AsItWas = Owner->ComponentCount() == 2 && Owner->Components(0) == First && Owner->Components(1) == Second;
    EXPECT_TRUE(AsItWas) << "the owner holds " << Owner->ComponentCount() << " components";
    if (!AsItWas) {
      (void)Owner.release();  // it holds freed memory: freeing it would free that again
      continue;
    }
    Owner.reset();
    EXPECT_EQ(Log, (std::vector<std::string>{"second", "first"}));  // each once, last created first
  }
}

TEST(Components, OneFreedByItselfLeavesItsOwner) {
  std::vector<std::string> Log;
  auto Owner = std::make_unique<TComponent>(nullptr);
  auto* First = new TLogged(Owner.get(), "first", Log);
  auto* Second = new TLogged(Owner.get(), "second", Log);
  delete First;
  ASSERT_EQ(Owner->ComponentCount(), 1);
  EXPECT_EQ(Owner->Components(0), Second);
  Owner.reset();
  EXPECT_EQ(Log, (std::vector<std::string>{"first", "second"}));
}

TEST(Components, OwnedOnesGoWithTheOwnerLastCreatedFirst) {
  std::vector<std::string> Log;
  {
    TComponent Owner(nullptr);
    auto* Parent = new TLogged(&Owner, "parent", Log);
    new TLogged(Parent, "child", Log);
    new TLogged(&Owner, "sibling", Log);
  }
  EXPECT_EQ(Log, (std::vector<std::string>{"sibling", "parent", "child"}));
}

}  // namespace
