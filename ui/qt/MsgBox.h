// MsgBox: the program's message box, with the information icon, its text and OK.
#pragma once

#include <QMessageBox>

class MsgBox : public QMessageBox {
    Q_OBJECT

  public:
    MsgBox(const QString& title, const QString& text, const QIcon& windowIcon);

  protected:
    void showEvent(QShowEvent* event) override;
};
