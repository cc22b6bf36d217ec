// The rows a report list shows, as every view must show them from the calls it was given,
// by the rules of ReportView (mReport.h); and a model of such a list, kept by those rules.
#pragma once

#include <deque>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>

#include "tarnovel/mReport.h"

namespace tarnovel::testing {

// One row as the user reads it: its key, icon, the two cells with the option's tooltip,
// whether both cells are bold, and the Status cell's colour as "r,g,b" (empty: the list's).
struct ShownRow {
    std::string key;
    int icon = 0;
    std::string option;
    std::string optionTip;
    std::string status;
    bool bold = false;
    std::string colour;
    friend bool operator==(const ShownRow&, const ShownRow&) = default;
    friend std::ostream& operator<<(std::ostream& out, const ShownRow& row) {
        return out << row.key << "|" << row.icon << "|" << row.option << "|" << row.optionTip << "|"
                   << row.status << "|" << (row.bold ? "bold" : "plain") << "|" << row.colour;
    }
};

inline std::string ColourText(mReport::Colour colour) {
    return std::to_string(colour.red) + "," + std::to_string(colour.green) + "," +
           std::to_string(colour.blue);
}

// A report list kept by the rules, top row first, counting the calls it refused.
class RowModel final : public mReport::ReportView {
  public:
    std::deque<ShownRow> rows;
    int refusals = 0;

    void ClearRows() override {
        rows.clear();
        rules_.ClearRows();
    }
    void SetStatus(std::string_view /*text*/) override {}
    void InsertRowAtTop(std::string_view key, int icon) override {
        if (!Refused(rules_.InsertRowAtTop(key, icon))) {
            ShownRow row;
            row.key = key;
            row.icon = icon;
            rows.push_front(std::move(row));
        }
    }
    void AddSubItem(int column, std::string_view key, std::string_view text,
                    std::optional<std::string_view> toolTip) override {
        if (Refused(rules_.AddSubItem(column, key))) {
            return;
        }
        if (column == mReport::kOptionColumn) {
            rows.front().option = text;
            if (toolTip) {
                rows.front().optionTip = *toolTip;
            }
        } else {
            rows.front().status = text;
        }
    }
    void SetSubItemBold(int column) override {
        // Both cells or neither: a row shows as bold once its Status cell is.
        if (!Refused(rules_.SubItem(column)) && column == mReport::kStatusColumn) {
            rows.front().bold = true;
        }
    }
    void SetSubItemForeColor(int column, mReport::Colour colour) override {
        if (!Refused(rules_.SubItem(column)) && column == mReport::kStatusColumn) {
            rows.front().colour = ColourText(colour);
        }
    }
    void SetSubItemToolTip(int column, std::string_view text) override {
        if (!Refused(rules_.SubItem(column)) && column == mReport::kOptionColumn) {
            rows.front().optionTip = text;
        }
    }

  private:
    bool Refused(const std::string& refusal) {
        refusals += mReport::ListRules::Reported(refusal) ? 1 : 0;
        return !refusal.empty();
    }
    // The eight pictures of the window's image list.
    mReport::ListRules rules_{8};
};

}  // namespace tarnovel::testing
