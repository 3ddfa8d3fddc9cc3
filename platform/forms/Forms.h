// The form and control library: the application object, forms built from their
// form description, and the four control classes. Drawn by a backend (FLTK on
// Linux, the system's own controls on Windows), but nothing here names a
// toolkit: code above this layer speaks only this vocabulary.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/SysUtils.h"

namespace forms {
class TListText;
}

class TObject {
 public:
  virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;

// Colours as the form description stores them: 0x00BBGGRR.
using TColor = int32_t;
constexpr TColor clWindowText = static_cast<TColor>(0xFF000008);  // system colour
constexpr TColor clBtnFace = static_cast<TColor>(0xFF00000F);      // system colour
constexpr TColor clWindow = static_cast<TColor>(0xFF000005);        // system colour

struct TFont {
  std::string Name = "MS Sans Serif";
  int Height = -11;  // negative: character height in design pixels
  TColor Color = clWindowText;
  bool Bold = false;
  bool Italic = false;
};

using TStrings = std::vector<std::string>;

// A property value of a form description, read as the property's type. Each
// reader raises Exception naming the property when the value is not of it.
class TPropertyValue {
 public:
  virtual int AsInteger() const = 0;
  virtual std::string AsString() const = 0;
  virtual bool AsBoolean() const = 0;
  virtual TColor AsColor() const = 0;  // a number or a colour's name
  virtual TStrings AsStrings() const = 0;

 protected:
  ~TPropertyValue() = default;
};

// Owns the components created with it as owner and frees them with itself.
class TComponent : public TObject {
 public:
  explicit TComponent(TComponent* Owner);
  ~TComponent() override;
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  std::string Name;
  TComponent* Owner() const noexcept { return Owner_; }
  // The components this one owns, in the order they were created.
  int ComponentCount() const noexcept { return static_cast<int>(Owned_.size()); }
  TComponent* Components(int Index) const { return Owned_.at(static_cast<size_t>(Index)).get(); }

 protected:
  // Frees the owned components now, last created first.
  void DestroyComponents() noexcept;

 private:
  // Lets go of a component that goes without its owner's help (freed by
  // itself, or its constructor raised).
  void Forget(TComponent* Component) noexcept;
  TComponent* Owner_;
  std::vector<std::unique_ptr<TComponent>> Owned_;
};

// A visual control. Geometry is as designed (pixels at 96 per inch, relative to
// the parent's client area); the screen shows it scaled to the display density.
class TControl : public TComponent {
 public:
  using TComponent::TComponent;
  ~TControl() override;

  int Left() const noexcept { return Left_; }
  int Top() const noexcept { return Top_; }
  int Width() const noexcept { return Width_; }
  int Height() const noexcept { return Height_; }
  virtual void SetBounds(int Left, int Top, int Width, int Height);

  TColor Color() const noexcept { return Color_; }
  virtual void SetColor(TColor Value);
  // Whether the control shows its parent's colour rather than its own.
  bool ParentColor() const noexcept { return ParentColor_; }
  void SetParentColor(bool Value) noexcept { ParentColor_ = Value; }
  const TFont& Font() const noexcept { return Font_; }
  virtual void SetFont(const TFont& Value);
  int TabOrder() const noexcept { return TabOrder_; }
  void SetTabOrder(int Value);
  virtual std::string Caption() const;
  virtual void SetCaption(std::string_view Value);

  // The toolkit object behind the control; opaque to code above this layer.
  void* Handle() const noexcept { return Handle_; }

  // The screen density the control is drawn at (design density 96 unless the
  // form description says otherwise); geometry and fonts are rescaled.
  void SetDensity(int ScreenPixelsPerInch, int DesignPixelsPerInch);
  // A design length in screen pixels, rounded to the nearest.
  int Scaled(int DesignPixels) const noexcept;

  // Sets the property of the form description called Name; false when the
  // class has no such property. Raises when the value is not of its type.
  virtual bool SetProperty(std::string_view Name, const TPropertyValue& Value);
  // The event of that name, to connect a handler to; null when there is none.
  virtual TNotifyEvent* Event(std::string_view Name);
  // Called once all properties of the description are set.
  virtual void Loaded();
  // Gives the control the keyboard focus; false when it takes none (a label,
  // a hidden or disabled control).
  virtual bool TakeFocus();
  // What Enter does while the control has the focus.
  virtual void EnterPressed();

 protected:
  virtual void ApplyBounds();
  virtual void ApplyColor();
  virtual void ApplyFont();
  void* Handle_ = nullptr;
  int ScreenPpi_ = 96, DesignPpi_ = 96;
  bool ParentColor_ = false;
  int Left_ = 0, Top_ = 0, Width_ = 0, Height_ = 0;
  TColor Color_ = clBtnFace;
  TFont Font_;
  int TabOrder_ = -1;
  std::string Caption_;
};

class TLabel : public TControl {
 public:
  explicit TLabel(TComponent* Owner);
  bool SetProperty(std::string_view Name, const TPropertyValue& Value) override;
};

class TEdit : public TControl {
 public:
  explicit TEdit(TComponent* Owner);
  // Any length; the text is kept exactly (no cap); a paste keeps its first line.
  // SetText takes the string over (no second copy of a long list); when it
  // raises, the box keeps its previous text.
  std::string Text() const;
  void SetText(std::string Value);
  // Shows a list without making its text: from then on the box is a list box
  // of the library's own, which reads only what it draws, copies or is asked
  // for, and keeps the user's edits over the list. Text() is what it shows,
  // as for any text; SetText keeps it a list box.
  void SetList(std::shared_ptr<const forms::TListText> List);
  bool IsListBox() const noexcept { return ListBox_; }
  bool SetProperty(std::string_view Name, const TPropertyValue& Value) override;
  bool TakeFocus() override;

 protected:
  void ApplyFont() override;

 private:
  friend class TEditWidget;
  // The box's widget replaced by the list box, with the same place, font,
  // colour and focus.
  void BecomeListBox();
  std::string Held_;  // the text the box shows until it is edited
  bool ListBox_ = false;
};

class TButton : public TControl {
 public:
  explicit TButton(TComponent* Owner);
  TNotifyEvent OnClick;
  // What a press does: runs OnClick, reporting any exception through the
  // application's default error report.
  void Click();
  bool SetProperty(std::string_view Name, const TPropertyValue& Value) override;
  TNotifyEvent* Event(std::string_view Name) override;
  bool TakeFocus() override;
  void EnterPressed() override;  // presses the button, as space does
};

class TRadioGroup : public TControl {
 public:
  explicit TRadioGroup(TComponent* Owner);
  const TStrings& Items() const noexcept { return Items_; }
  void SetItems(const TStrings& Value);
  int ItemIndex() const noexcept;  // -1: none selected
  void SetItemIndex(int Value);     // outside the items: none selected
  bool SetProperty(std::string_view Name, const TPropertyValue& Value) override;
  void Loaded() override;
  bool TakeFocus() override;  // its checked item, or its first one

 protected:
  void ApplyBounds() override;
  void ApplyColor() override;
  void ApplyFont() override;

 private:
  TStrings Items_;
  int LoadedItemIndex_ = -1;  // set once the items are there
};

// The published fields and methods of a form class, by name, so that the
// loader can bind the controls of a description to them.
class TPublished {
 public:
  template <class Form, class Control>
  TPublished& Field(std::string Name, Control* Form::*Member) {
    Fields_.push_back({std::move(Name), [Member](TObject& F, TComponent* C) -> bool {
                         auto* Typed = dynamic_cast<Control*>(C);
                         if (Typed == nullptr) return false;
                         static_cast<Form&>(F).*Member = Typed;
                         return true;
                       }});
    return *this;
  }
  template <class Form>
  TPublished& Method(std::string Name, void (Form::*Member)(TObject*)) {
    Methods_.push_back({std::move(Name), [Member](TObject& F) -> TNotifyEvent {
                          auto* Self = &static_cast<Form&>(F);
                          return [Self, Member](TObject* Sender) { (Self->*Member)(Sender); };
                        }});
    return *this;
  }

  struct TField {
    std::string Name;
    std::function<bool(TObject& Form, TComponent* Control)> Bind;  // false: wrong class
  };
  struct TMethod {
    std::string Name;
    std::function<TNotifyEvent(TObject& Form)> Bind;
  };
  const std::vector<TField>& Fields() const noexcept { return Fields_; }
  const std::vector<TMethod>& Methods() const noexcept { return Methods_; }

 private:
  std::vector<TField> Fields_;
  std::vector<TMethod> Methods_;
};

class TForm : public TControl {
 public:
  explicit TForm(TComponent* Owner);
  ~TForm() override;
  void Show();
  void Close();
  bool Visible() const;

  // Builds the form from a form description (JSON text): creates the controls
  // by class, sets their properties, connects events to the methods of
  // Published and binds its fields. Anything unknown raises Exception naming it.
  void LoadDescription(std::string_view Json, const TPublished& Published);
  // The same from the description embedded under ResourceName.
  void LoadResource(std::string_view ResourceName, const TPublished& Published);

  // The controls, in the order of the description.
  const std::vector<TControl*>& Controls() const noexcept { return Controls_; }
  // Screen density in pixels per inch that the form was scaled to.
  int PixelsPerInch() const noexcept { return PixelsPerInch_; }

  // The control that has the keyboard focus, if any.
  TControl* ActiveControl() const;
  // Moves the focus to the next (or previous) control in tab order.
  void SelectNext(bool Forward);
  bool SetProperty(std::string_view Name, const TPropertyValue& Value) override;

 protected:
  void ApplyBounds() override;
  void ApplyColor() override;
  void ApplyFont() override;

 private:
  // Places a control of the description on the form, after the others.
  void InsertControl(TControl* Control);
  // The form's colour to the controls that take their parent's, which stay so.
  void PassColorToControls();
  static void FitFrame(void* Form);
  // The backend's window of the form, where it needs the form's own state.
  friend struct TFormDriver;
  std::vector<TControl*> Controls_;
  int PixelsPerInch_ = 96;
  int FrameTries_ = 0;
};

// Registers a resource embedded at build time (used by generated code).
struct TResourceRegistration {
  TResourceRegistration(const char* Name, const char* Data, size_t Size);
};
std::string_view FindResource(std::string_view Name);  // raises when missing

// Registers a picture compiled into the program: an XPM image, the C array of
// strings it is. The application's icon is the picture "MAINICON".
struct TPictureRegistration {
  TPictureRegistration(const char* Name, const char* const* Xpm);
};
const char* const* FindPicture(std::string_view Name);  // raises when missing

class TApplication : public TComponent {
 public:
  TApplication();
  ~TApplication() override;

  void Initialize();

  // Creates a form of class T from the description T::ResourceName with the
  // fields and methods of T::Published; the first one created is the main form.
  template <class T>
  void CreateForm(T*& Reference) {
    auto* F = new T(this);  // owned by the application
    Reference = F;
    F->LoadResource(T::ResourceName, T::Published);
    if (MainForm_ == nullptr) MainForm_ = F;
  }

  // Shows the main form and dispatches events until it is closed.
  void Run();
  // Handles the events that are waiting, then returns.
  void ProcessMessages();

  TForm* MainForm() const noexcept { return MainForm_; }
  // The executable's file name without extension, all after the first
  // character in lower case, unless set.
  const std::string& Title() const noexcept { return Title_; }
  void SetTitle(std::string Value) { Title_ = std::move(Value); }
  // The class the desktop knows the program's windows by (X11's WM_CLASS);
  // takes effect for windows shown after it is set.
  const std::string& WindowClass() const noexcept { return WindowClass_; }
  void SetWindowClass(std::string Value);

  // The default error report for the exception being handled (call in a catch
  // block): a modal error box with the message and a period.
  void HandleException(TObject* Sender);
  void ShowException(const std::exception& E);

 private:
  TForm* MainForm_ = nullptr;
  std::string Title_;
  std::string WindowClass_;
};

extern TApplication* Application;

// The text the error box shows for a message: a period appended when the last
// character comes after "." in character order.
std::string ErrorBoxText(std::string_view Message);

// The default title for an executable path.
std::string TitleFromExecutable(std::string_view Path);
