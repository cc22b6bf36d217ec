// ReportList: ListView1, the report list, as screen readers hear it: a list of rows, each
// read as its option and its status ("UPX, Yes"), in which several rows may be selected.
// Qt's own tree hears cells instead, and gives the focus to the first, the empty icon
// cell.
#pragma once

#include <QAccessible>
#include <QTreeWidget>
#include <vector>

class ReportList : public QTreeWidget {
    Q_OBJECT

  public:
    explicit ReportList(QWidget* parent);
    ~ReportList() override;
    ReportList(const ReportList&) = delete;
    ReportList& operator=(const ReportList&) = delete;

    // What a reader hears of a row: its option and its status, with ", " between.
    [[nodiscard]] QString RowReading(int row) const;
    // The reader's object of a row, made on first asking and kept until the rows change.
    [[nodiscard]] QAccessibleInterface* RowAccessible(int row) const;
    [[nodiscard]] int RowOf(const QAccessibleInterface* row) const;

  protected:
    // Tells readers of the row that takes the focus or the selection, where Qt's tree would
    // tell of a cell by a number of its own.
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void selectionChanged(const QItemSelection& selected,
                          const QItemSelection& deselected) override;

  private:
    void ForgetRows();

    mutable std::vector<QAccessible::Id> rows_;
};
