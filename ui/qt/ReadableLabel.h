// ReadableLabel: a label of the windows' text that screen readers read through its text as
// well as its name. Qt gives its labels a name but no text interface, so a reader that asks
// a label for its text finds none.
#pragma once

#include <QLabel>

// Its caption's access key is drawn as Qt draws a buddy's, whether or not it names a control:
// Qt marks the key of a label with a buddy only, and prints the other's "&".
class ReadableLabel : public QLabel {
    Q_OBJECT

  public:
    explicit ReadableLabel(const QString& text, QWidget* parent);

  protected:
    void paintEvent(QPaintEvent* event) override;
};

// LinkLabel: a label that is a link. A click opens it; Tab brings the focus to it, which its
// focus mark shows, and there Enter and Space open it (by the form's relations,
// Desktop::PressButtonOfKey); screen readers hear a link with an action that opens it.
class LinkLabel : public ReadableLabel {
    Q_OBJECT

  public:
    explicit LinkLabel(const QString& text, QWidget* parent);
    // Opens the link, as a click does.
    void Press() { emit activated(); }

  signals:
    void activated();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};
