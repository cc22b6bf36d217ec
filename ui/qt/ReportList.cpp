#include "ReportList.h"

#include <QAccessibleWidget>
#include <QPointer>
#include <QScrollBar>

#include "tarnovel/mReport.h"

namespace {

// A row: a list item named as it reads, selectable, focusable where the list is.
class RowAccessible final : public QAccessibleInterface {
  public:
    RowAccessible(ReportList* list, int row) : list_(list), row_(row) {}

    [[nodiscard]] bool isValid() const override {
        return list_ != nullptr && row_ < list_->topLevelItemCount();
    }
    [[nodiscard]] QObject* object() const override { return nullptr; }
    [[nodiscard]] QWindow* window() const override {
        return list_ != nullptr ? list_->window()->windowHandle() : nullptr;
    }
    [[nodiscard]] QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(list_.data());
    }
    [[nodiscard]] QAccessibleInterface* child(int /*index*/) const override { return nullptr; }
    [[nodiscard]] int childCount() const override { return 0; }
    [[nodiscard]] int indexOfChild(const QAccessibleInterface* /*child*/) const override {
        return -1;
    }
    [[nodiscard]] QAccessibleInterface* childAt(int /*x*/, int /*y*/) const override {
        return nullptr;
    }
    [[nodiscard]] QAccessibleInterface* focusChild() const override { return nullptr; }
    [[nodiscard]] QString text(QAccessible::Text kind) const override {
        return kind == QAccessible::Name && isValid() ? list_->RowReading(row_) : QString();
    }
    void setText(QAccessible::Text /*kind*/, const QString& /*text*/) override {}
    [[nodiscard]] QRect rect() const override {
        if (!isValid()) {
            return {};
        }
        QRect place = list_->visualItemRect(list_->topLevelItem(row_));
        place.setLeft(0);
        place.setWidth(list_->viewport()->width());
        return {list_->viewport()->mapToGlobal(place.topLeft()), place.size()};
    }
    [[nodiscard]] QAccessible::Role role() const override { return QAccessible::ListItem; }
    [[nodiscard]] QAccessible::State state() const override {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        const QTreeWidgetItem* item = list_->topLevelItem(row_);
        state.selectable = true;
        state.selected = item->isSelected();
        state.focusable = true;
        state.focused = list_->hasFocus() && list_->currentItem() == item;
        state.invisible = !list_->viewport()->rect().intersects(list_->visualItemRect(item));
        return state;
    }

  private:
    QPointer<ReportList> list_;
    int row_;
};

// The list: its rows as its children, the current row as its focus, several rows
// selectable at once.
class ReportListAccessible final : public QAccessibleWidget {
  public:
    explicit ReportListAccessible(ReportList* list) : QAccessibleWidget(list, QAccessible::List) {}

    [[nodiscard]] int childCount() const override { return List()->topLevelItemCount(); }
    [[nodiscard]] QAccessibleInterface* child(int index) const override {
        return index >= 0 && index < childCount() ? List()->RowAccessible(index) : nullptr;
    }
    [[nodiscard]] int indexOfChild(const QAccessibleInterface* child) const override {
        return List()->RowOf(child);
    }
    [[nodiscard]] QAccessibleInterface* childAt(int x, int y) const override {
        const QPoint inside = List()->viewport()->mapFromGlobal(QPoint(x, y));
        QTreeWidgetItem* item = List()->itemAt(inside);
        return item != nullptr ? child(List()->indexOfTopLevelItem(item)) : nullptr;
    }
    [[nodiscard]] QAccessibleInterface* focusChild() const override {
        QTreeWidgetItem* current = List()->currentItem();
        return current != nullptr ? child(List()->indexOfTopLevelItem(current)) : nullptr;
    }
    [[nodiscard]] QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.multiSelectable = true;
        state.extSelectable = true;
        return state;
    }

  private:
    [[nodiscard]] ReportList* List() const { return static_cast<ReportList*>(widget()); }
};

QAccessibleInterface* ReportListFactory(const QString& /*className*/, QObject* object) {
    if (auto* list = qobject_cast<ReportList*>(object)) {
        return new ReportListAccessible(list);
    }
    return nullptr;
}

}  // namespace

ReportList::ReportList(QWidget* parent) : QTreeWidget(parent) {
    static const bool installed = (QAccessible::installFactory(ReportListFactory), true);
    static_cast<void>(installed);
    // A row that comes or goes moves the others: readers ask for each row anew.
    connect(model(), &QAbstractItemModel::rowsInserted, this, &ReportList::ForgetRows);
    connect(model(), &QAbstractItemModel::rowsRemoved, this, &ReportList::ForgetRows);
    connect(model(), &QAbstractItemModel::modelReset, this, &ReportList::ForgetRows);
}

ReportList::~ReportList() {
    // QTreeWidget's destructor empties the model, which signals rows removed to an object
    // that is no longer a ReportList: cut the connections while it still is one.
    disconnect(model(), nullptr, this, nullptr);
    ForgetRows();
}

QString ReportList::RowReading(int row) const {
    const QTreeWidgetItem* item = topLevelItem(row);
    if (item == nullptr) {
        return {};
    }
    const QString option = item->text(mReport::kOptionColumn);
    const QString status = item->text(mReport::kStatusColumn);
    return status.isEmpty() ? option : option + QStringLiteral(", ") + status;
}

QAccessibleInterface* ReportList::RowAccessible(int row) const {
    if (row < 0 || row >= topLevelItemCount()) {
        return nullptr;
    }
    if (static_cast<std::size_t>(row) >= rows_.size()) {
        rows_.resize(static_cast<std::size_t>(row) + 1, 0);
    }
    QAccessible::Id& id = rows_[static_cast<std::size_t>(row)];
    if (id == 0) {
        // The cache owns the object from here on, until ForgetRows deletes it; the analyser
        // does not see the cache keep it.
        // NOLINTNEXTLINE(clang-analyzer-cplusplus.NewDeleteLeaks)
        id = QAccessible::registerAccessibleInterface(
            new ::RowAccessible(const_cast<ReportList*>(this), row));
    }
    return QAccessible::accessibleInterface(id);
}

int ReportList::RowOf(const QAccessibleInterface* row) const {
    for (std::size_t index = 0; index < rows_.size(); ++index) {
        if (rows_[index] != 0 && QAccessible::accessibleInterface(rows_[index]) == row) {
            return static_cast<int>(index);
        }
    }
    return -1;
}

void ReportList::ForgetRows() {
    for (const QAccessible::Id id : rows_) {
        if (id != 0) {
            QAccessible::deleteAccessibleInterface(id);
        }
    }
    rows_.clear();
}

void ReportList::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    // What QTreeView's own does but for its notice to readers: the rows are drawn anew.
    viewport()->update();
    // QTreeView's own is passed over on purpose: it would tell readers of a cell.
    QAbstractItemView::currentChanged(current, previous);  // NOLINT(bugprone-parent-virtual-call)
    if (QAccessible::isActive() && current.isValid() && hasFocus()) {
        QAccessibleEvent event(this, QAccessible::Focus);
        event.setChild(current.row());
        QAccessible::updateAccessibility(&event);
    }
}

void ReportList::selectionChanged(const QItemSelection& selected,
                                  const QItemSelection& deselected) {
    // QTreeView's own is passed over on purpose: it would tell readers of a cell.
    QAbstractItemView::selectionChanged(selected,  // NOLINT(bugprone-parent-virtual-call)
                                        deselected);
    if (!QAccessible::isActive()) {
        return;
    }
    QAccessibleEvent event(this, QAccessible::Selection);
    QAccessible::updateAccessibility(&event);
}
