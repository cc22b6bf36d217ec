// ReadableLabel: a label of the windows' text that screen readers read through its text as
// well as its name. Qt gives its labels a name but no text interface, so a reader that asks
// a label for its text finds none.
#pragma once

#include <QLabel>

class ReadableLabel : public QLabel {
    Q_OBJECT

  public:
    explicit ReadableLabel(const QString& text, QWidget* parent);
};
