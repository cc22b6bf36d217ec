// What every ReportView shows for a sequence of calls, those that break the list's rules
// among them: the recording view of the engine tests and both windows are each run through
// the same table of cases.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "ShownRows.h"
#include "tarnovel/mReport.h"

namespace tarnovel::testing {

// One call as data: op chooses the method, and the fields that method does not take keep their
// defaults. The views own nothing, so the text behind them must outlive the call; the cases below
// use literals.
struct ViewCall {
    enum class Op { Clear, Insert, SubItem, Bold, Colour, ToolTip } op;
    int column = 0;  // Insert: the icon
    std::string_view key = {};
    std::string_view text = {};
    std::optional<std::string_view> toolTip = {};
    mReport::Colour colour = {};
};

// Makes the calls in order and does not clear the view first, so a case needs a view with an empty
// list to give its expected rows.
inline void Apply(mReport::ReportView& view, const std::vector<ViewCall>& calls) {
    for (const ViewCall& call : calls) {
        switch (call.op) {
            case ViewCall::Op::Clear:
                view.ClearRows();
                break;
            case ViewCall::Op::Insert:
                view.InsertRowAtTop(call.key, call.column);
                break;
            case ViewCall::Op::SubItem:
                view.AddSubItem(call.column, call.key, call.text, call.toolTip);
                break;
            case ViewCall::Op::Bold:
                view.SetSubItemBold(call.column);
                break;
            case ViewCall::Op::Colour:
                view.SetSubItemForeColor(call.column, call.colour);
                break;
            case ViewCall::Op::ToolTip:
                view.SetSubItemToolTip(call.column, call.text);
                break;
        }
    }
}

struct ConformanceCase {
    std::string_view name;
    std::vector<ViewCall> calls;
    std::vector<ShownRow> rows;  // top row first
    // Counts only refusals that are reported. Calls that follow a refused row are dropped without
    // adding to it, while sub-item calls before any row count one each.
    int refusals;                // the calls refused and reported
};

// Each case gives the calls, the rows left afterwards and the number of reported refusals. A
// change to the list's rules has to be matched here and in every view run through the table.
inline std::vector<ConformanceCase> ConformanceCases() {
    using Op = ViewCall::Op;
    constexpr int kOption = mReport::kOptionColumn;
    constexpr int kStatus = mReport::kStatusColumn;
    const auto insert = [](std::string_view key, int icon) {
        return ViewCall{.op = Op::Insert, .column = icon, .key = key};
    };
    // The tooltip is left out by default, and the row then expects an empty optionTip.
    const auto option = [](std::string_view key, std::string_view text,
                           std::optional<std::string_view> tip = std::nullopt) {
        return ViewCall{
            .op = Op::SubItem, .column = kOption, .key = key, .text = text, .toolTip = tip};
    };
    const auto status = [](std::string_view key, std::string_view text) {
        return ViewCall{.op = Op::SubItem, .column = kStatus, .key = key, .text = text};
    };
    // Cases that expect a bold row make this call for both columns, because RowModel marks the row
    // only on the Status column's call.
    const auto bold = [](int column) { return ViewCall{.op = Op::Bold, .column = column}; };
    const ViewCall red{.op = Op::Colour, .column = kStatus, .colour = {255, 0, 0}};
    const ViewCall clear{.op = Op::Clear};
    // Some expectations are easy to misread. In the first case the later tooltip "finding"
    // replaces "path". Row keys and sub-item keys are kept apart, so option("A") under row A is
    // accepted, but a second sub-item "C" in row C is not. Refusing the second insert of A also
    // drops the three calls after it, for one refusal in all; they do not fall on row B. Icons 0
    // and 9 are refused and 8 is accepted, which pins both ends of the range 1 to 8.
    return {
        {"a row with all its calls",
         {insert("A", 2),
          option("A", "first", "path"),
          status("A1", "Infected"),
          bold(kOption),
          bold(kStatus),
          red,
          {.op = Op::ToolTip, .column = kOption, .text = "finding"}},
         {{"A", 2, "first", "finding", "Infected", true, "255,0,0"}},
         0},
        {"the row inserted last on top, and the calls on it",
         {insert("A", 1), option("A", "first"), insert("B", 5), option("B", "second"),
          status("B1", "Clean"), bold(kOption), bold(kStatus)},
         {{"B", 5, "second", "", "Clean", true, ""}, {"A", 1, "first", "", "", false, ""}},
         0},
        {"sub-item calls before any row are refused",
         {clear, option("early", "before any row"), bold(kStatus), red},
         {},
         3},
        {"a row key in the list already costs that row and its sub-items",
         {insert("A", 1), option("A", "first"), insert("B", 1), option("B", "second"),
          insert("A", 1), option("A", "again"), bold(kStatus), red},
         {{"B", 1, "second", "", "", false, ""}, {"A", 1, "first", "", "", false, ""}},
         1},
        {"a sub-item key the row holds already is refused",
         {insert("C", 1), option("C", "third", "tip"), status("C", "same key")},
         {{"C", 1, "third", "tip", "", false, ""}},
         1},
        {"a column that is no sub-item is refused",
         {insert("A", 1),
          option("A", "first"),
          ViewCall{.op = Op::SubItem, .column = 3, .key = "A3", .text = "third column"},
          {.op = Op::ToolTip, .column = 0, .text = "icon cell"},
          bold(3),
          bold(-1)},
         {{"A", 1, "first", "", "", false, ""}},
         4},
        {"an icon the image list lacks costs the row",
         {insert("D", 9), option("D", "ninth"), insert("E", 0), insert("F", 8)},
         {{"F", 8, "", "", "", false, ""}},
         2},
        {"a row after a refused one takes its calls again",
         {insert("A", 1), insert("A", 1), insert("B", 1), option("B", "second")},
         {{"B", 1, "second", "", "", false, ""}, {"A", 1, "", "", "", false, ""}},
         1},
        {"ClearRows empties the list and frees its keys",
         {insert("A", 1), option("A", "first"), clear, insert("A", 7), option("A", "again")},
         {{"A", 7, "again", "", "", false, ""}},
         0},
    };
}

}  // namespace tarnovel::testing
