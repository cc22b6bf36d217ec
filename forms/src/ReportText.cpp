#include "tarnovel/forms/ReportText.h"

#include <vector>

namespace forms {

std::string RowsAsText(std::span<const ShownRow> rows, std::string_view lineEnd) {
    std::string text;
    for (const ShownRow& row : rows) {
        text.append(row.option).append("\t").append(row.status).append(lineEnd);
    }
    return text;
}

namespace {

bool IsContinuationByte(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0U) == 0x80U;
}

}  // namespace

FittedLine FitLine(std::string_view line, const std::function<bool(std::string_view)>& fits) {
    if (fits(line)) {
        return {std::string(line), false};
    }
    // Where a cut may fall: before each character but the first, so that no character is
    // split.
    std::vector<std::size_t> cuts;
    for (std::size_t at = 1; at < line.size(); ++at) {
        if (!IsContinuationByte(line[at])) {
            cuts.push_back(at);
        }
    }
    const auto shownWith = [line](std::size_t length) {
        std::string_view start = line.substr(0, length);
        while (!start.empty() && start.back() == ' ') {
            start.remove_suffix(1);
        }
        return std::string(start) + std::string(kEllipsis);
    };
    // The longer the start, the wider: the longest that fits is found by halving.
    std::size_t low = 0;  // cuts[0, low) fit
    std::size_t high = cuts.size();
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if (fits(shownWith(cuts[middle]))) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return {low == 0 ? std::string(kEllipsis) : shownWith(cuts[low - 1]), true};
}

}  // namespace forms
