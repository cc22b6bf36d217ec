#include "Form1.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QStyleFactory>
#include <QTextDocument>
#include <QTreeWidget>
#include <QUrl>
#include <string>
#include <vector>

#include "Desktop.h"
#include "FormWidgets.h"
#include "FormsQt.h"
#include "MsgBox.h"
#include "StatusPanel.h"
#include "tarnovel/forms/BuildInfo.h"
#include "tarnovel/forms/Form1.h"
#include "tarnovel/forms/HarmlessText.h"
#include "tarnovel/mFileScan.h"

namespace D = forms::Form1;
using FormsQt::Text;

namespace {

QString FromUtf8(std::string_view text) {
    return Text(text);
}

// The names come from the scanned file and the path from the user's disk, so either may
// hold control characters, which break a row onto two lines or draw nothing, line
// separators, and the invisible marks that turn the direction of what follows (a name that
// reads "txt.exe" backwards). Each is shown as a visible escape instead, by the rules both
// windows share.
QString Harmless(std::string_view utf8) {
    return Text(forms::HarmlessText(utf8));
}

QString HarmlessToolTip(std::string_view utf8) {
    return FormsQt::PlainToolTip(Harmless(utf8));
}

QString DefaultChooseFile(QWidget* parent, const QString& proposedFileName, const QString& filter) {
    Desktop::KeepNoFileDialogSettings();
    return QFileDialog::getOpenFileName(parent, QString(), proposedFileName, filter);
}

// A file dragged from a file manager arrives as a file:// URL; the box wants the path.
QString DroppedLocalPath(const QMimeData* data) {
    if (data == nullptr || !data->hasUrls() || data->urls().isEmpty()) {
        return {};
    }
    const QUrl url = data->urls().constFirst();
    return url.isLocalFile() ? QDir::toNativeSeparators(url.toLocalFile()) : QString();
}

// The dropped file with its exact bytes where the raw list gives them, else as Qt reads
// the URL.
std::optional<FileNames::FileName> DroppedFileName(const QMimeData* data) {
    if (std::optional<FileNames::FileName> exact = FileNames::DroppedFile(data)) {
        return exact;
    }
    const QString path = DroppedLocalPath(data);
    if (path.isEmpty()) {
        return std::nullopt;
    }
    return FileNames::FileName{path, path.toUtf8()};
}

// The widget of a control of the description, by its name.
QWidget* WidgetOf(const QWidget* form, const forms::Control* control) {
    auto* widget = form->findChild<QWidget*>(Text(control->name));
    Q_ASSERT_X(widget != nullptr, "Form1", "every control of the description is made");
    return widget;
}

}  // namespace

Form1::Form1(QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                              Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      chooseFile_(DefaultChooseFile),
      shellOpen_(mFileScan::ShellOpen),
      scanFile_(mReport::ScanFile),
      showMessage_([this](const QString& title, const QString& text) {
          MsgBox box(title, text, windowIcon());
          box.exec();
      }) {
    setObjectName(Text(D::kForm.name));
    setWindowTitle(Text(D::kForm.caption));
    setWindowIcon(QIcon(QStringLiteral(":/assets/tarnovel.svg")));
    setFont(FormsQt::Font(*D::kForm.font));
    for (int index = 1; index <= static_cast<int>(imageList1_.size()); ++index) {
        imageList1_[static_cast<std::size_t>(index - 1)] =
            QIcon(QStringLiteral(":/assets/list%1.svg").arg(index));
    }

    BuildMenu();
    BuildControls();
    Form_Load();
    MatchTheDesktop();

    // The client area is fixed; the menu bar comes on top of it, as its height varies
    // with the platform's style.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect place = frameGeometry();
        place.moveCenter(screen->availableGeometry().center());
        move(place.topLeft());
    }
    Desktop::CentreAgainOnceFramed(this);
    WidgetOf(this, D::kForm.firstFocus)->setFocus(Qt::OtherFocusReason);
}

Form1::~Form1() {
    delete info_;
}

void Form1::BuildMenu() {
    QMenuBar* bar = menuBar();
    const auto handlerOf = [](forms::MenuCommand command) -> void (Form1::*)() {
        switch (command) {
            case forms::MenuCommand::Scan:
                return &Form1::scan_Click;
            case forms::MenuCommand::Exit:
                return &Form1::exit_Click;
            case forms::MenuCommand::About:
                return &Form1::about_Click;
            case forms::MenuCommand::Information:
                return &Form1::Information_Click;
            case forms::MenuCommand::None:
                break;
        }
        return nullptr;
    };
    for (const forms::Menu* description : D::kMenuBar) {
        QMenu* menu = bar->addMenu(Text(description->caption));
        menu->setObjectName(Text(description->name));
        menu->menuAction()->setObjectName(Text(description->name));
        if (description == &D::kFileMenu) {
            fileMenu_ = menu;
        }
        for (const forms::MenuEntry& entry : description->entries) {
            if (entry.IsSeparator()) {
                menu->addSeparator()->setObjectName(Text(entry.name));
                continue;
            }
            QAction* action = menu->addAction(Text(entry.caption));
            action->setObjectName(Text(entry.name));
            connect(action, &QAction::triggered, this, handlerOf(entry.command));
        }
    }
}

void Form1::BuildControls() {
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    client->setFixedSize(FormsQt::Pixels(D::kForm.clientWidth),
                         FormsQt::Rect(D::kStatusBar1.box).top());
    setCentralWidget(client);
    FormsQt::BuildControls(client, D::kForm, statusBar());

    Text1 = findChild<QLineEdit*>(Text(D::kText1.name));
    Command1 = findChild<QPushButton*>(Text(D::kCommand1.name));
    ListView1 = findChild<QTreeWidget*>(Text(D::kListView1.name));
    connect(Command1, &QPushButton::clicked, this, &Form1::Command1_Click);
    ListView1->setIconSize(QSize(D::kImageSize, D::kImageSize));

    // The bar's one panel, which screen readers read as its status line.
    QStatusBar* StatusBar1 = statusBar();
    StatusPanel1 = new StatusPanel(StatusBar1);
    StatusPanel1->setObjectName(QStringLiteral("StatusPanel1"));
    StatusBar1->addWidget(StatusPanel1, 1);

    installEventFilter(this);
    for (const forms::Control* focusable : D::kForm.tabOrder) {
        WidgetOf(this, focusable)->installEventFilter(this);
    }
    setAcceptDrops(true);
}

void Form1::Form_Load() {
    ListView1->setColumnWidth(0, FormsQt::Pixels(D::kColumns[0].width));
    ListView1->setColumnWidth(1, FormsQt::Pixels(D::kColumns[1].width));
    Form1::SetStatus(std::string(D::kWebSitePrefix) + BuildInfo::kWebSite);
}

QIcon Form1::ImageList1(int index) const {
    Q_ASSERT(index >= 1 && index <= static_cast<int>(imageList1_.size()));
    return imageList1_.at(static_cast<std::size_t>(index - 1));
}

// ---- Commands --------------------------------------------------------------------------

void Form1::scan_Click() {
    const QString path = Text1->text();
    if (path.isEmpty()) {
        ShowMessage(Text(D::kEmptyPathMessage));
        return;
    }
    StatusPanel1->HoldAnnouncements();
    ClearRows();
    SetStatus(D::kScanStarted);
    // The scan does not return to the event loop, so the window is drawn now, whole: where
    // the closed menu lay over it the screen still shows the menu. The emptied list is
    // drawn apart, as a repaint of the window leaves its old rows on the screen.
    repaint();
    ListView1->viewport()->repaint();
    if (const std::optional<QByteArray> bytes = PathToScan()) {
        scanFile_(std::string_view(bytes->constData(), static_cast<std::size_t>(bytes->size())),
                  *this);
    } else {
        mReport::RefuseAmbiguousName(*this);
    }
    StatusPanel1->AnnounceLine();
    ShowCurrentRow();
}

std::optional<QByteArray> Form1::PathToScan() const {
    const QString text = Text1->text();
    return text == shownFile_.shown ? shownFile_.bytes : text.toUtf8();
}

void Form1::ShowFileName(const FileNames::FileName& file) {
    shownFile_ = file;
    Text1->setText(file.shown);
}

void Form1::Command1_Click() {
    const QString chosen = chooseFile_(this, cmdgFileName_, Text(D::kBrowseFilter));
    // The dialog's completion list may have outlived it, and with it the activation.
    Desktop::TakeActivationGivenMeanwhile(this);
    if (!chosen.isEmpty()) {
        cmdgFileName_ = chosen;
        cmdgFileBytes_ = FileNames::ChosenFile(chosen);
    }
    // Cancel hands back the name chosen before, which then replaces what was typed.
    if (!cmdgFileName_.isEmpty()) {
        ShowFileName({cmdgFileName_, cmdgFileBytes_});
    }
}

void Form1::about_Click() {
    ShowMessage(Text(D::kAboutMessage));
}

void Form1::Information_Click() {
    if (info_ == nullptr) {
        info_ = new frminfo(windowIcon(), shellOpen_);
        info_->installEventFilter(this);
    }
    info_->show();
    info_->raise();
    info_->activateWindow();
}

void Form1::exit_Click() {
    close();
}

void Form1::closeEvent(QCloseEvent* event) {
    // The program ends with its main window; the dialog goes too, shown or hidden.
    delete info_;
    QMainWindow::closeEvent(event);
}

// The main window steps aside while a message is up and comes back where it was, with the
// focus where it was.
void Form1::ShowMessage(const QString& text) {
    QPointer<QWidget> focused = focusWidget();
    hide();
    showMessage_(Text(D::kMessageTitle), text);
    show();
    // Shown again, it is the window the user works in: ask for it to be made active rather
    // than wait for the window manager to decide, which a busy desktop may not do at once.
    raise();
    activateWindow();
    if (focused != nullptr) {
        Desktop::GiveFocus(focused);
    }
}

// ---- Dropping a file -------------------------------------------------------------------

void Form1::dragEnterEvent(QDragEnterEvent* event) {
    if (DroppedFileName(event->mimeData())) {
        event->acceptProposedAction();
    }
}

void Form1::dropEvent(QDropEvent* event) {
    if (const std::optional<FileNames::FileName> file = DroppedFileName(event->mimeData())) {
        ShowFileName(*file);
        event->acceptProposedAction();
    }
}

namespace {

// Alt and the letter after the "&" of the menu's caption.
bool IsFileMenuKey(const QEvent* event) {
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress) {
        return false;
    }
    const QString caption = Text(D::kFileMenu.caption);
    const qsizetype mark = caption.indexOf(QLatin1Char('&'));
    Q_ASSERT(mark >= 0 && mark + 1 < caption.size());
    const auto* key = static_cast<const QKeyEvent*>(event);
    return key->key() == caption.at(mark + 1).toUpper().unicode() &&
           key->modifiers() == Qt::AltModifier;
}

// Ctrl and a letter of the list's keys, as the list gets it: first as a shortcut that the
// list may take, then as the key itself.
std::optional<forms::ListCommand> ListCommandOf(const QEvent* event) {
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress) {
        return std::nullopt;
    }
    const auto* key = static_cast<const QKeyEvent*>(event);
    if (key->modifiers() != Qt::ControlModifier) {
        return std::nullopt;
    }
    for (const forms::ListKey& listKey : forms::kListKeys) {
        if (key->key() == listKey.letter) {
            return listKey.command;
        }
    }
    return std::nullopt;
}

// Alt with a key that is no access key: the line edit would take its letter as typed. Alt
// with Ctrl is AltGr on Windows, which types characters of its own.
bool IsAltChordText(const QEvent* event) {
    if (event->type() != QEvent::KeyPress) {
        return false;
    }
    const auto* key = static_cast<const QKeyEvent*>(event);
    const Qt::KeyboardModifiers modifiers = key->modifiers();
    return modifiers.testFlag(Qt::AltModifier) && !modifiers.testFlag(Qt::ControlModifier) &&
           !key->text().isEmpty() && key->text().front().isPrint();
}

bool IsF10Alone(const QEvent* event) {
    return event->type() == QEvent::KeyPress &&
           static_cast<const QKeyEvent*>(event)->key() == Qt::Key_F10 &&
           static_cast<const QKeyEvent*>(event)->modifiers() == Qt::NoModifier;
}

}  // namespace

// The menu bar takes the keyboard with its first menu lit, as after Alt pressed and let go
// alone: Qt's menu bar watches its window for that and has no other way in that opens no
// menu.
void Form1::EnterMenuMode(QObject* focused) {
    QKeyEvent altDown(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
    QApplication::sendEvent(focused, &altDown);
    QKeyEvent altUp(QEvent::KeyRelease, Qt::Key_Alt, Qt::AltModifier);
    QApplication::sendEvent(focused, &altUp);
}

bool Form1::eventFilter(QObject* watched, QEvent* event) {
    // F10 takes the menu bar as Alt pressed alone does, with "File" lit.
    if (IsF10Alone(event) && IsKeyOfThisWindow(watched)) {
        EnterMenuMode(watched);
        return true;
    }
    // Alt+F opens the "&File" menu, as a menu's access key goes first on Windows; the
    // frame "&File" and the label "&File Name:" that share it would otherwise take turns
    // with the menu.
    if (IsFileMenuKey(event) && IsKeyOfThisWindow(watched)) {
        if (event->type() == QEvent::KeyPress) {
            menuBar()->setActiveAction(fileMenu_->menuAction());
        }
        event->accept();
        return true;
    }
    // The close box destroys the dialog, later; from now on the next Information makes a
    // new one. The event type is tested first: events also reach this filter while the
    // dialog is being destroyed, and comparing with info_ then casts an object that is no
    // longer a frminfo.
    if (event->type() == QEvent::Close && watched == info_) {
        info_ = nullptr;
        return false;
    }
    if (Desktop::PressButtonOfKey(this, D::kForm, watched, event)) {
        return true;
    }
    if (watched == Text1 && IsAltChordText(event)) {
        event->accept();
        return true;
    }
    if (const std::optional<forms::ListCommand> command = ListCommandOf(event);
        command && watched == ListView1) {
        if (event->type() == QEvent::KeyPress) {
            RunListCommand(*command);
        }
        event->accept();
        return true;
    }
    if (watched == ListView1 && event->type() == QEvent::FocusIn) {
        ShowCurrentRow();
    }
    // The box itself would insert the URL's text; a local file gives its path instead.
    if (watched == Text1) {
        switch (event->type()) {
            case QEvent::DragEnter:
            case QEvent::DragMove: {
                auto* drag = static_cast<QDragMoveEvent*>(event);
                if (DroppedFileName(drag->mimeData())) {
                    drag->acceptProposedAction();
                    return true;
                }
                break;
            }
            case QEvent::Drop: {
                auto* drop = static_cast<QDropEvent*>(event);
                if (const std::optional<FileNames::FileName> file =
                        DroppedFileName(drop->mimeData())) {
                    ShowFileName(*file);
                    drop->acceptProposedAction();
                    return true;
                }
                break;
            }
            default:
                break;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---- ReportView ------------------------------------------------------------------------

// The list's rules are the scan's to keep; a slip in it costs its call, never the window.
bool Form1::Refused(const std::string& refusal) {
    if (mReport::ListRules::Reported(refusal)) {
        qWarning("Form1: %s", refusal.c_str());
    }
    return !refusal.empty();
}

QTreeWidgetItem* Form1::TopRow() const {
    return ListView1->topLevelItem(0);
}

void Form1::ClearRows() {
    ListView1->clear();
    rules_.ClearRows();
}

void Form1::SetStatus(std::string_view text) {
    StatusPanel1->SetLine(Harmless(text));
}

void Form1::InsertRowAtTop(std::string_view key, int icon) {
    if (Refused(rules_.InsertRowAtTop(key, icon))) {
        return;
    }
    auto* row = new QTreeWidgetItem();
    row->setData(0, kKeyRole, FromUtf8(key));
    row->setData(0, kIconRole, icon);
    row->setIcon(0, ImageList1(icon));
    ListView1->insertTopLevelItem(0, row);
}

void Form1::AddSubItem(int column, std::string_view key, std::string_view text,
                       std::optional<std::string_view> toolTip) {
    if (Refused(rules_.AddSubItem(column, key))) {
        return;
    }
    QTreeWidgetItem* row = TopRow();
    row->setData(column, kKeyRole, FromUtf8(key));
    row->setText(column, Harmless(text));
    if (toolTip) {
        row->setToolTip(column, HarmlessToolTip(*toolTip));
    }
}

void Form1::SetSubItemBold(int column) {
    if (!Refused(rules_.SubItem(column))) {
        QFont bold = ListView1->font();
        bold.setBold(true);
        TopRow()->setFont(column, bold);
    }
}

void Form1::SetSubItemForeColor(int column, mReport::Colour colour) {
    if (!Refused(rules_.SubItem(column))) {
        TopRow()->setForeground(column, QColor(colour.red, colour.green, colour.blue));
    }
}

void Form1::SetSubItemToolTip(int column, std::string_view text) {
    if (!Refused(rules_.SubItem(column))) {
        TopRow()->setToolTip(column, HarmlessToolTip(text));
    }
}

// ---- The window as the desktop's own ---------------------------------------------------

// The list's current row is where its keyboard focus is drawn, across the whole row; the
// top row becomes current once there are rows, and stays unselected.
void Form1::ShowCurrentRow() {
    if (ListView1->currentItem() == nullptr && ListView1->topLevelItemCount() > 0) {
        ListView1->setCurrentItem(ListView1->topLevelItem(0), 0, QItemSelectionModel::NoUpdate);
    }
}

namespace {

// The application's style, but a menu bar's entry is lit whenever it is current, in the
// keyboard's menu mode too; Qt's styles light it only while its menu is open.
class MenuBarStyle : public QProxyStyle {
  public:
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (element == CE_MenuBarItem && item != nullptr && item->state.testFlag(State_Selected)) {
            QStyleOptionMenuItem lit = *item;
            lit.state |= State_Sunken;
            QProxyStyle::drawControl(element, &lit, painter, widget);
            return;
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }
};

}  // namespace

void Form1::RunListCommand(forms::ListCommand command) {
    if (command == forms::ListCommand::SelectAll) {
        ListView1->selectAll();
        return;
    }
    const auto rowAt = [this](int row) { return ListView1->topLevelItem(row); };
    const int count = ListView1->topLevelItemCount();
    bool anySelected = false;
    for (int row = 0; row < count && !anySelected; ++row) {
        anySelected = rowAt(row)->isSelected();
    }
    // The texts as the cells show them, kept while the rows refer to them.
    std::vector<QByteArray> texts;
    texts.reserve(2 * static_cast<std::size_t>(count));
    std::vector<forms::ShownRow> rows;
    const auto view = [](const QByteArray& bytes) {
        return std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    };
    for (int row = 0; row < count; ++row) {
        if (anySelected && !rowAt(row)->isSelected()) {
            continue;
        }
        texts.push_back(rowAt(row)->text(mReport::kOptionColumn).toUtf8());
        texts.push_back(rowAt(row)->text(mReport::kStatusColumn).toUtf8());
        rows.push_back({view(texts[texts.size() - 2]), view(texts.back())});
    }
    if (rows.empty()) {
        return;
    }
    QGuiApplication::clipboard()->setText(Text(forms::RowsAsText(rows, "\n")));
}

// Qt's own style puts a group box's caption above its frame, popup menus, being windows
// of their own, take the application's font, and a list shows its keyboard focus on one
// cell, here the empty icon cell. The frames here are drawn with the caption on their
// line, the menus take the window's font, as the menu bar does, the menu bar lights the
// entry the keyboard stands on, and the list's focus spans its current row.
void Form1::MatchTheDesktop() {
    // One style for the frames of every window, which lives as long as the application.
    static QPointer<QStyle> frameStyle;
    if (frameStyle == nullptr) {
        frameStyle = QStyleFactory::create(QStringLiteral("Windows"));
        if (frameStyle != nullptr) {
            frameStyle->setParent(QCoreApplication::instance());
        }
    }
    if (frameStyle != nullptr) {
        for (QGroupBox* frame : findChildren<QGroupBox*>()) {
            frame->setStyle(frameStyle);
        }
    }
    static QPointer<QStyle> menuBarStyle;
    if (menuBarStyle == nullptr) {
        menuBarStyle = new MenuBarStyle();
        menuBarStyle->setParent(QCoreApplication::instance());
    }
    menuBar()->setStyle(menuBarStyle);
    for (QMenu* menu : menuBar()->findChildren<QMenu*>()) {
        menu->setFont(font());
    }
    ListView1->setAllColumnsShowFocus(true);
}

// Keys that reach this filter from the information dialog are the dialog's.
bool Form1::IsKeyOfThisWindow(const QObject* watched) const {
    return watched->isWidgetType() && static_cast<const QWidget*>(watched)->window() == this;
}
