// The error box as tests see it: a watcher called with each box while it is open.
#pragma once

#include <functional>
#include <string>

// An error box as a test sees it while it is open.
class TErrorBoxView {
 public:
  virtual ~TErrorBoxView() = default;
  virtual std::string Caption() const = 0;
  virtual std::string Text() const = 0;  // whole, as Ctrl+C copies it
  virtual void* Handle() const = 0;      // the box's window
  virtual void Close() = 0;              // as a press of OK
};
// Called with each error box once it is on screen, from inside its modal loop;
// the box stays open until closed. An empty function removes the watcher.
void SetErrorBoxWatcher(std::function<void(TErrorBoxView& Box)> Watcher);
