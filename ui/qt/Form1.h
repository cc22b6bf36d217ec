// Form1: the main window. It holds the path box, the report list and the status bar,
// implements the ReportView that a scan writes through, and opens the information
// dialog.
#pragma once

#include <QIcon>
#include <QMainWindow>
#include <QPointer>
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "FileNames.h"
#include "frminfo.h"
#include "tarnovel/forms/Form1.h"
#include "tarnovel/forms/ReportText.h"
#include "tarnovel/mReport.h"

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QMimeData;
class QPushButton;
class StatusPanel;
class QTreeWidget;
class QTreeWidgetItem;

class Form1 : public QMainWindow, public mReport::ReportView {
    Q_OBJECT

  public:
    // ListView1 keeps the report's keys on its cells: the row key on column 0, each
    // sub-item's key on its own column. Column 0 also keeps the row's icon number.
    static constexpr int kKeyRole = Qt::UserRole;
    static constexpr int kIconRole = Qt::UserRole + 1;

    // What the desktop is asked to do, behind seams so that tests answer in its place.
    // The file chooser gets the proposed file name and the filter, and answers the chosen
    // path, or an empty one for Cancel.
    using FileChooser = std::function<QString(QWidget* parent, const QString& proposedFileName,
                                              const QString& filter)>;
    using Scanner = std::function<void(std::string_view path, mReport::ReportView& view)>;
    // A message under a title, answered with OK; the call returns once it is answered.
    using MessageFunction = std::function<void(const QString& title, const QString& text)>;

    explicit Form1(QWidget* parent = nullptr);
    ~Form1() override;

    void SetFileChooser(FileChooser chooseFile) { chooseFile_ = std::move(chooseFile); }
    void SetShellOpen(frminfo::ShellOpenFunction shellOpen) { shellOpen_ = std::move(shellOpen); }
    void SetScanner(Scanner scanFile) { scanFile_ = std::move(scanFile); }
    void SetMessageBox(MessageFunction showMessage) { showMessage_ = std::move(showMessage); }

    // ImageList1's picture at a 1-based index, 1 to forms::Form1::kImageCount.
    [[nodiscard]] QIcon ImageList1(int index) const;
    // The information dialog while it exists, shown or hidden; null otherwise.
    [[nodiscard]] frminfo* InformationDialog() const { return info_; }

    // ReportView over ListView1 and StatusBar1, by the rules of the interface: a call that
    // breaks them is refused with a warning.
    void ClearRows() override;
    void SetStatus(std::string_view text) override;
    void InsertRowAtTop(std::string_view key, int icon) override;
    void AddSubItem(int column, std::string_view key, std::string_view text,
                    std::optional<std::string_view> toolTip) override;
    void SetSubItemBold(int column) override;
    void SetSubItemForeColor(int column, mReport::Colour colour) override;
    void SetSubItemToolTip(int column, std::string_view text) override;

  protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void BuildMenu();
    void BuildControls();
    void Form_Load();

    void scan_Click();
    void Command1_Click();
    void about_Click();
    void Information_Click();
    void exit_Click();

    void ShowMessage(const QString& text);
    [[nodiscard]] QTreeWidgetItem* TopRow() const;
    static bool Refused(const std::string& refusal);

    void ShowFileName(const FileNames::FileName& file);
    // The bytes of the path to scan; none where the box shows a chosen name that fits more
    // than one file.
    [[nodiscard]] std::optional<QByteArray> PathToScan() const;
    void ShowCurrentRow();
    // Ctrl+A and Ctrl+C in the list; the copy takes the rows in the order shown.
    void RunListCommand(forms::ListCommand command);
    void MatchTheDesktop();
    [[nodiscard]] bool IsKeyOfThisWindow(const QObject* watched) const;
    void EnterMenuMode(QObject* focused);

    QMenu* fileMenu_ = nullptr;
    QLineEdit* Text1 = nullptr;
    QPushButton* Command1 = nullptr;
    QTreeWidget* ListView1 = nullptr;
    StatusPanel* StatusPanel1 = nullptr;  // panel 1 of StatusBar1
    std::array<QIcon, forms::Form1::kImageCount> imageList1_;

    // cmdg's file name: the path last chosen in the file-open dialog, for the life of
    // the window.
    QString cmdgFileName_;
    std::optional<QByteArray> cmdgFileBytes_;
    // The file name a drop or the file dialog put into Text1, with its exact bytes, which
    // the scan gets while the box shows that name.
    FileNames::FileName shownFile_;
    mReport::ListRules rules_{forms::Form1::kImageCount};
    QPointer<frminfo> info_;

    FileChooser chooseFile_;
    frminfo::ShellOpenFunction shellOpen_;
    Scanner scanFile_;
    MessageFunction showMessage_;
};
