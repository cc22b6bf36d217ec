// A form's controls made as Qt widgets, by one walk over its description.
#pragma once

#include "tarnovel/forms/Description.h"

class QStatusBar;
class QWidget;

namespace FormsQt {

// Makes every control of form as a widget named after it, in its place in client (a frame's
// controls in the frame), each kind as its Qt widget; links each label to the control it
// names, and the Tab key to the tab order. The status bar, where the form has one, is
// statusBar (the main window's), described and as high as its box. What a form does with
// its controls it wires itself, finding them by name.
void BuildControls(QWidget* client, const forms::Form& form, QStatusBar* statusBar);

}  // namespace FormsQt
