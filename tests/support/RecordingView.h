// A ReportView that writes every call down as one line of text, so a whole scan can be
// compared with the trace it should give, and keeps the rows the calls show by the list's
// rules.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ShownRows.h"
#include "tarnovel/mReport.h"

namespace tarnovel::testing {

// Each override first writes its line and then passes the call to the row model, so a call the
// model refuses is still in the trace. SetStatus is only written down, because it changes no row.
class RecordingView final : public mReport::ReportView {
  public:
    std::vector<std::string> calls;
    RowModel shown;

    void ClearRows() override {
        calls.emplace_back("ClearRows");
        shown.ClearRows();
    }
    void SetStatus(std::string_view text) override { Add("SetStatus", {text}); }
    void InsertRowAtTop(std::string_view key, int icon) override {
        Add("InsertRowAtTop", {key, std::to_string(icon)});
        shown.InsertRowAtTop(key, icon);
    }
    void AddSubItem(int column, std::string_view key, std::string_view text,
                    std::optional<std::string_view> toolTip) override {
        // A missing tooltip is written as (none), and ShownRowsOf turns that word back into no
        // tooltip; the two must agree.
        Add("AddSubItem", {std::to_string(column), key, text, toolTip ? *toolTip : "(none)"});
        shown.AddSubItem(column, key, text, toolTip);
    }
    void SetSubItemBold(int column) override {
        Add("SetSubItemBold", {std::to_string(column)});
        shown.SetSubItemBold(column);
    }
    void SetSubItemForeColor(int column, mReport::Colour colour) override {
        Add("SetSubItemForeColor", {std::to_string(column), ColourText(colour)});
        shown.SetSubItemForeColor(column, colour);
    }
    void SetSubItemToolTip(int column, std::string_view text) override {
        Add("SetSubItemToolTip", {std::to_string(column), text});
        shown.SetSubItemToolTip(column, text);
    }

  private:
    // Builds name|arg|arg, such as InsertRowAtTop|A|2. Bars inside an argument are not escaped.
    // The views may point at temporaries of the calling expression, since the line copies them
    // before that expression ends.
    void Add(std::string_view name, std::initializer_list<std::string_view> args) {
        std::string line(name);
        for (const std::string_view arg : args) {
            line += '|';
            line += arg;
        }
        calls.push_back(std::move(line));
    }
};

// The rows a trace of calls shows, as the view that recorded it keeps them.
inline std::vector<ShownRow> ShownRowsOf(const std::vector<std::string>& trace) {
    // The trace is replayed on an empty model, which applies the list's rules afresh, so the calls
    // refused while recording are refused here again.
    RowModel model;
    for (const std::string& call : trace) {
        std::vector<std::string> fields;
        std::size_t from = 0;
        for (std::size_t bar = call.find('|'); bar != std::string::npos;
             bar = call.find('|', from)) {
            fields.push_back(call.substr(from, bar - from));
            from = bar + 1;
        }
        // The piece after the last bar, or the whole line if it has none, so fields[0] exists even
        // for ClearRows.
        fields.push_back(call.substr(from));
        const std::string& name = fields[0];
        const auto number = [&fields](std::size_t at) { return std::stoi(fields.at(at)); };
        // SetStatus has no branch, and a line with an unknown name is passed over without an
        // error.
        if (name == "ClearRows") {
            model.ClearRows();
        } else if (name == "InsertRowAtTop") {
            model.InsertRowAtTop(fields.at(1), number(2));
        } else if (name == "AddSubItem") {
            // The text may hold a bar of its own; the tooltip is the last field.
            std::string text = fields.at(3);
            // Rejoins the fields between the third and the last: AddSubItem|1|A|x|y|(none) gives
            // the text x|y. This works as long as the key and the tooltip hold no bar.
            for (std::size_t at = 4; at + 1 < fields.size(); ++at) {
                text += "|" + fields[at];
            }
            const std::string& tip = fields.back();
            model.AddSubItem(number(1), fields.at(2), text,
                             tip == "(none)" ? std::nullopt : std::optional<std::string_view>(tip));
        } else if (name == "SetSubItemBold") {
            model.SetSubItemBold(number(1));
        } else if (name == "SetSubItemForeColor") {
            const std::string& rgb = fields.at(2);
            const std::size_t first = rgb.find(',');
            const std::size_t second = rgb.find(',', first + 1);
            // stoi stops at the first character that is no digit, so each part may run on past its
            // comma: for 255,0,0 the second call reads "0,0" and gives 0.
            model.SetSubItemForeColor(
                number(1), {static_cast<std::uint8_t>(std::stoi(rgb.substr(0, first))),
                            static_cast<std::uint8_t>(std::stoi(rgb.substr(first + 1))),
                            static_cast<std::uint8_t>(std::stoi(rgb.substr(second + 1)))});
        } else if (name == "SetSubItemToolTip") {
            model.SetSubItemToolTip(number(1), fields.at(2));
        }
    }
    return {model.rows.begin(), model.rows.end()};
}

}  // namespace tarnovel::testing
