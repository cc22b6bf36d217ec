// A ReportView that writes every call down as one line of text, so a whole scan can be
// compared with the trace it should give.
#pragma once

#include <string>
#include <vector>

#include "tarnovel/mReport.h"

namespace tarnovel::testing {

// Each override turns its arguments into text and passes them with its own name to Add, which
// appends one line to calls, so the order of calls is the order the view was driven in. Statuses
// reads the status texts back out of those same lines and so depends on Add's layout.
class RecordingView final : public mReport::ReportView {
  public:
    std::vector<std::string> calls;

    void ClearRows() override { calls.emplace_back("ClearRows"); }
    void SetStatus(std::string_view text) override { Add("SetStatus", {text}); }
    void InsertRowAtTop(std::string_view key, int icon) override {
        Add("InsertRowAtTop", {key, std::to_string(icon)});
    }
    void AddSubItem(int column, std::string_view key, std::string_view text,
                    std::optional<std::string_view> toolTip) override {
        // A missing tool tip is written as "(none)", which keeps it apart from an empty one. The
        // to_string temporaries outlive the call, so the views of them stay valid.
        Add("AddSubItem", {std::to_string(column), key, text, toolTip ? *toolTip : "(none)"});
    }
    void SetSubItemBold(int column) override { Add("SetSubItemBold", {std::to_string(column)}); }
    void SetSubItemForeColor(int column, mReport::Colour colour) override {
        Add("SetSubItemForeColor", {std::to_string(column), std::to_string(colour.red) + "," +
                                                                std::to_string(colour.green) + "," +
                                                                std::to_string(colour.blue)});
    }
    void SetSubItemToolTip(int column, std::string_view text) override {
        Add("SetSubItemToolTip", {std::to_string(column), text});
    }

    // The status messages in the order they were set.
    [[nodiscard]] std::vector<std::string> Statuses() const {
        std::vector<std::string> result;
        for (const std::string& call : calls) {
            // Searching back from position 0 tests the prefix only; its 10 characters are what
            // substr drops, so bars within the text survive.
            if (call.rfind("SetStatus|", 0) == 0) {
                result.push_back(call.substr(10));
            }
        }
        return result;
    }

  private:
    // Bars inside an argument are not escaped. Example: column 2 and key "a" give "Name|2|a".
    void Add(std::string_view name, std::initializer_list<std::string_view> args) {
        std::string line(name);
        for (const std::string_view arg : args) {
            line += '|';
            line += arg;
        }
        calls.push_back(std::move(line));
    }
};

}  // namespace tarnovel::testing
