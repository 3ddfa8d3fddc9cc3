// Keys for the screen reader: the key listeners ATK keeps (the bus bridge adds
// the one that tells the desktop's registry), told of every key before the
// window sees it, as a GTK program tells them, unless the registry keeps keys
// waiting.
#include <dbus/dbus.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/a11y/AccessibleNodes.h"
#include "platform/a11y/KeyBreaker.h"
#include "platform/forms/Utf8.h"

namespace Accessibility::detail {

namespace {

struct TKeyListener {
  guint Id;
  AtkKeySnoopFunc Function;
  gpointer Data;
};
std::vector<TKeyListener> KeyListeners;
guint LastKeyListener = 0;

guint AddKeyListener(AtkKeySnoopFunc Function, gpointer Data) {
  if (Function == nullptr) return 0;
  KeyListeners.push_back({++LastKeyListener, Function, Data});
  return LastKeyListener;
}

void RemoveKeyListener(guint Id) {
  std::erase_if(KeyListeners, [Id](const TKeyListener& L) { return L.Id == Id; });
}

// What a key event says it is: the character its symbol types (on its
// release too), or else the symbol's name ("Tab", "Shift_L"), as GTK words its
// key events.
std::string KeyString(const TKey& Key) {
  // Symbols of printable Latin-1 characters are their code points; those of
  // other characters the code point with 0x01000000 set.
  char32_t C = 0;
  if ((Key.Symbol >= 0x20 && Key.Symbol < 0x7F) || (Key.Symbol >= 0xA0 && Key.Symbol <= 0xFF))
    C = static_cast<char32_t>(Key.Symbol);
  else if (Key.Symbol > 0x010000A0 && Key.Symbol <= 0x0110FFFF)
    C = static_cast<char32_t>(Key.Symbol - 0x01000000);
  std::string Out;
  if (C != 0 && !(C >= 0xD800 && C <= 0xDFFF)) forms::Utf8Append(Out, C);
  else Out = Key.Name;
  return Out;
}

TKeyBreaker Breaker;
DBusPendingCall* Ping = nullptr;  // the one sent when the breaker last opened
bool Said = false;

void PingAnswered(DBusPendingCall* Pending, void*) {
  if (Pending == Ping) {
    Ping = nullptr;
    Breaker.Answered();
  }
  dbus_pending_call_unref(Pending);
}

// Asks the registry for a sign of life without waiting: its answer (or the
// bus's word that it is gone) comes through GLib's loop. No deadline: a
// registry stopped for good leaves one call pending, and nothing waits on it.
void PingRegistry() {
  if (Ping != nullptr) return;  // the one asked already answers for both
  DBusMessage* Message = Bus != nullptr ? dbus_message_new_method_call("org.a11y.atspi.Registry",
                                                                        "/org/a11y/atspi/registry",
                                                                        DBUS_INTERFACE_PEER, "Ping")
                                        : nullptr;
  DBusPendingCall* Pending = nullptr;
  const bool Sent =
      Message != nullptr && dbus_connection_send_with_reply(Bus, Message, &Pending, DBUS_TIMEOUT_INFINITE);
  if (Message != nullptr) dbus_message_unref(Message);
  Ping = nullptr;
  if (Sent && Pending != nullptr && dbus_pending_call_set_notify(Pending, PingAnswered, nullptr, nullptr)) {
    Ping = Pending;
  } else {
    // Without a bus to ask, a key told fails at once, not after a wait.
    if (Pending != nullptr) dbus_pending_call_unref(Pending);
    Breaker.Answered();
  }
}

}  // namespace

void StopKeys() {
  // A call the registry never answered is given up, not left to the bus.
  if (Ping == nullptr) return;
  dbus_pending_call_cancel(Ping);
  dbus_pending_call_unref(Ping);
  Ping = nullptr;
}

void HearKeys(AtkUtilClass* Util) {
  Util->add_key_event_listener = AddKeyListener;
  Util->remove_key_event_listener = RemoveKeyListener;
}

bool TellKey(const TKey& Key) {
  if (KeyListeners.empty() || !Breaker.Tell(TKeyBreaker::TClock::now())) return false;
  std::string String = KeyString(Key);
  AtkKeyEventStruct Event{};
  Event.type = Key.Press ? ATK_KEY_EVENT_PRESS : ATK_KEY_EVENT_RELEASE;
  Event.state = Key.State;
  Event.keyval = static_cast<guint>(Key.Symbol);
  Event.length = static_cast<gint>(String.size());
  Event.string = String.data();
  Event.keycode = static_cast<guint16>(Key.Code);
  Event.timestamp = static_cast<guint32>(Key.Time);
  // A listener may add or remove listeners while it runs.
  const std::vector<TKeyListener> Now = KeyListeners;
  bool Taken = false;
  const auto Start = TKeyBreaker::TClock::now();
  for (const TKeyListener& L : Now) Taken = L.Function(&Event, L.Data) != 0 || Taken;
  if (Breaker.Told(Start, TKeyBreaker::TClock::now())) {
    PingRegistry();
    if (!Said) Host->Say("the accessibility registry does not answer keys in time; keys go to the window "
                         "without waiting for it until it answers again");
    Said = true;
  }
  return Taken;
}

}  // namespace Accessibility::detail
