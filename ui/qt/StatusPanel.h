// StatusPanel: the one panel of Form1's status bar, which shows the status line whole where
// it fits and cut with an ellipsis where it does not; the whole line is then the bar's
// tooltip. Screen readers read the whole line as the name of the bar and of the panel.
#pragma once

#include <optional>

#include "ReadableLabel.h"

class StatusPanel : public ReadableLabel {
    Q_OBJECT

  public:
    explicit StatusPanel(QWidget* bar);

    // line is shown as it comes: made harmless already.
    void SetLine(const QString& line);
    [[nodiscard]] const QString& Line() const { return line_; }
    // A scan writes a line for each check, which a reader would hear as a run of changes:
    // between these two the lines are shown, and the reader's name of the bar and the panel
    // waits; the end tells readers once, of the last line, as a change of the panel's text.
    void HoldAnnouncements();
    void AnnounceLine();

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void Fit();

    QString line_;
    // What readers last heard, while announcements are held; null while they are not.
    std::optional<QString> heard_;
};
