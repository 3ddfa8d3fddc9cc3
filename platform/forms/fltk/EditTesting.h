// The edit box as tests see it: its context menu while it is open, the memory of
// its undo history, and the message catalogs its captions come from.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class TEdit;

struct TEditMenuItem {
  std::string Caption;
  std::string Shortcut;  // as the menu shows it, "Ctrl+Z"
  bool Enabled;
  bool DividerAfter;
  std::string Mnemonic;  // the underlined letter, lower case
  int RowTop, RowHeight;  // the item's row in the menu's window
};

// The context menu of an edit box while it is open.
class TEditMenuView {
 public:
  virtual ~TEditMenuView() = default;
  virtual std::vector<TEditMenuItem> Items() const = 0;
  // Whether the clipboard's owner has answered, so that Paste shows its final state.
  virtual bool ClipboardAnswered() const = 0;
  virtual void* Handle() const = 0;  // the menu's window, once it has one
};
// Called with each menu once it is shown, from inside its loop; the menu stays
// open until input closes it. An empty function removes the watcher.
void SetEditMenuWatcher(std::function<void(TEditMenuView& Menu)> Watcher);

// The bytes the box's undo history holds, and the most it may hold.
size_t EditHistoryBytes(const TEdit& Edit);
void SetEditHistoryBound(TEdit& Edit, size_t Bytes);

// Reads the messages locale from the environment again and takes the catalogs
// from CatalogDir (a build tree's).
void UseMessageCatalogs(const std::string& CatalogDir);
// Where the program at ExePath takes its catalogs from.
std::string MessageCatalogDirFor(std::string_view ExePath);
