"""A GTK 3 window with niz's controls in niz's order, for what a screen reader
says of a GTK 3 program: the baseline of the screen-reader benchmark.
  gtk_form.py LIST_FILE   "kreiraj" puts the file's text into the list's entry
GTK 3 caps an entry at 65,534 characters: the file must be within that."""

import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("Atk", "1.0")
from gi.repository import Atk, Gtk  # noqa: E402

ITEMS = ["opadajuci redosled", "zbir deljivih sa 3 na parnim mestima",
         "max na neparnim mestima", "srednja vrednost niza"]


def labelled(entry, label):
    entry.get_accessible().add_relationship(Atk.RelationType.LABELLED_BY, label.get_accessible())
    label.get_accessible().add_relationship(Atk.RelationType.LABEL_FOR, entry.get_accessible())


def main():
    text = open(sys.argv[1]).read() if len(sys.argv) > 1 else ""
    window = Gtk.Window(title="Form1")
    grid = Gtk.Grid(row_spacing=4, column_spacing=8)
    window.add(grid)
    label = Gtk.Label(label="unesi broj elemenata niza")
    count = Gtk.Entry(width_chars=5)
    label.set_mnemonic_widget(count)
    kreiraj = Gtk.Button(label="kreiraj")
    listing = Gtk.Entry(width_chars=80)
    listing.set_max_length(0)
    kreiraj.connect("clicked", lambda *_: listing.set_text(text))
    grid.attach(label, 0, 0, 1, 1)
    grid.attach(count, 1, 0, 1, 1)
    grid.attach(kreiraj, 2, 0, 1, 1)
    grid.attach(listing, 0, 1, 3, 1)
    frame = Gtk.Frame(label="odaberi ")
    items = Gtk.Grid(row_spacing=2, column_spacing=8)
    frame.add(items)
    group = None
    for row, name in enumerate(ITEMS):
        item = Gtk.RadioButton.new_with_label_from_widget(group, name)
        group = group or item
        result = Gtk.Entry(width_chars=40 if row == 0 else 6)
        labelled(result, item)
        items.attach(item, 0, row, 1, 1)
        items.attach(result, 1, row, 1, 1)
    grid.attach(frame, 0, 2, 3, 1)
    grid.attach(Gtk.Button(label="radi"), 0, 3, 1, 1)
    window.connect("destroy", Gtk.main_quit)
    window.show_all()
    count.grab_focus()
    Gtk.main()


if __name__ == "__main__":
    main()
