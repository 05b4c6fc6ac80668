#pragma once

class QFormLayout;
class QWidget;

// How the keyboard moves through a window and what its keys act on.
namespace FocusWidgets {

// Tab and Shift+Tab visit the controls under `root` in reading order: as its layouts place
// them, row by row and left to right; a notebook's tabs come before the controls of its
// pages; a group of radio buttons is one stop. The order is read from the layouts at each
// press, so controls added or moved later follow it. Boxes of several lines pass Tab on
// instead of taking a tab character. Call it once per window (or per root under it).
void followReadingOrder(QWidget& root);
// The boxes of several lines under `root` pass Tab on; for boxes made after the call above.
void letTabLeaveTextBoxes(QWidget& root);

// Each row's caption becomes the buddy of its field: Alt and the caption's "&" letter reach
// the field, and screen readers name the field by the caption, in the language it shows.
void labelFormFields(QFormLayout& form);

// A control whose own Ctrl+A selects everything in it: a text field, or a list in which
// several rows can be selected.
bool selectsAllItself(const QWidget* control);

} // namespace FocusWidgets
