// A form's controls made as Qt widgets, by one walk over its description.
#pragma once

#include <QFrame>

#include "tarnovel/forms/Description.h"

class QStatusBar;
class QWidget;

// A line of a form: a sunken rule, which screen readers hear as a separator rather than as
// an unnamed frame.
class Rule : public QFrame {
    Q_OBJECT

  public:
    explicit Rule(QWidget* parent);
};

namespace FormsQt {

// Makes every control of form as a widget named after it, in its place in client (a frame's
// controls in the frame), each kind as its Qt widget; links each label to the control it
// names, and the Tab key to the tab order. The status bar, where the form has one, is
// statusBar (the main window's), described and as high as its box. What a form does with
// its controls it wires itself, finding them by name.
void BuildControls(QWidget* client, const forms::Form& form, QStatusBar* statusBar);

}  // namespace FormsQt
