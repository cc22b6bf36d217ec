// StatusPanel: the one panel of Form1's status bar, which shows the status line whole where
// it fits and cut with an ellipsis where it does not; the whole line is then the bar's
// tooltip. Screen readers read the whole line as the name of the bar and of the panel.
#pragma once

#include "ReadableLabel.h"

class StatusPanel : public ReadableLabel {
    Q_OBJECT

  public:
    explicit StatusPanel(QWidget* bar);

    // line is shown as it comes: made harmless already.
    void SetLine(const QString& line);
    [[nodiscard]] const QString& Line() const { return line_; }

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void Fit();

    QString line_;
};
