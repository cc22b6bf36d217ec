// frminfo: the information dialog, with the program's name, version and the author's
// web-site address, which a click opens in the desktop's browser.
#pragma once

#include <QWidget>
#include <functional>
#include <string_view>

class QIcon;
class QLabel;
class QPushButton;

class frminfo : public QWidget {
    Q_OBJECT

  public:
    // The dialog shows the main window's icon and hands its link to shellOpen.
    using ShellOpenFunction = std::function<void(std::string_view target)>;
    frminfo(const QIcon& windowIcon, ShellOpenFunction shellOpen);

  protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Form_Load(const QIcon& windowIcon);
    void Command1_Click();
    void Label7_Click();

    ShellOpenFunction shellOpen_;
    QLabel* Image1 = nullptr;
    QLabel* Label9 = nullptr;
    QPushButton* Command1 = nullptr;
};
