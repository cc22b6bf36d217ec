// The scan driver: one call of ScanFile is one scan from start to end.
#include "tarnovel/mReport.h"

#include <algorithm>
#include <cstdint>
#include <new>

#include "CheckTable.h"
#include "FileLoader.h"
#include "ScanPass.h"
#include "tarnovel/mFileScan.h"

namespace mReport {

namespace {

using tarnovel::detail::CheckEntry;
using tarnovel::detail::kChecks;
using tarnovel::detail::kReportTexts;
using tarnovel::detail::NameRowEntry;

// A name is shown when it has 1 to 31 bytes as read from the file; a longer one is the
// reader running past its entry rather than a name.
constexpr std::size_t kLongestShownName = 31;

bool IsShown(const std::optional<std::string>& name) {
    return name && !name->empty();
}

// The length of the well-formed WTF-8 sequence at the start of bytes, or 0 when its first
// byte begins none: overlong forms and code points past U+10FFFF are not. A surrogate is
// read as any other code point: on Windows a name may hold one on its own, which the
// window hands on so, and the report shows it as its code, as the windows show any
// surrogate they are given.
std::size_t Utf8SequenceLength(std::string_view bytes) {
    const auto byte = [bytes](std::size_t at) { return static_cast<unsigned char>(bytes[at]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) {
        return 1;
    }
    std::size_t length = 0;
    unsigned char low = 0x80;  // the range of the second byte, narrowed for a few leads
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (bytes.size() < length || byte(1) < low || byte(1) > high) {
        return 0;
    }
    for (std::size_t at = 2; at < length; ++at) {
        if (byte(at) < 0x80 || byte(at) > 0xBF) {
            return 0;
        }
    }
    return length;
}

}  // namespace

// A Linux file name is any bytes, but the report's texts are UTF-8. The path is shown as
// it is where it is WTF-8, and each byte that is not as \xNN in uppercase hex; the file
// itself is opened with the bytes as given.
std::string ShownPath(std::string_view path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string shown;
    shown.reserve(path.size());
    while (!path.empty()) {
        const std::size_t length = Utf8SequenceLength(path);
        if (length == 0) {
            const auto byte = static_cast<unsigned char>(path.front());
            shown += "\\x";
            shown += kHex[byte >> 4];
            shown += kHex[byte & 0x0F];
            path.remove_prefix(1);
        } else {
            shown.append(path.substr(0, length));
            path.remove_prefix(length);
        }
    }
    return shown;
}

namespace {

ReportRow CheckRow(const CheckEntry& entry, bool found, std::string_view path) {
    ReportRow row;
    row.Key = entry.key;
    row.Icon = found ? entry.foundIcon : kIconClean;
    row.OptionText = found ? entry.foundOption : entry.notFoundOption;
    row.OptionToolTip = entry.optionTip.value_or(path);
    row.StatusText = found ? entry.foundText : entry.notFoundText;
    if (found) {
        row.Bold = true;
        row.StatusColour = entry.colour;
        if (!entry.findingTip.empty()) {
            row.FindingToolTip = std::string(entry.findingTip);
        }
    }
    return row;
}

ReportRow InformationRow(const NameRowEntry& entry, const std::string& name) {
    ReportRow row;
    row.Key = entry.key;
    row.Icon = kIconInformation;
    row.OptionText = std::string(entry.label) + mFileScan::Windows1252ToUtf8(name);
    row.OptionToolTip = row.OptionText;
    row.StatusText = kReportTexts.nameStatus;
    row.Bold = true;
    return row;
}

ReportRow SummaryRow(std::int16_t foundCount, std::string_view path) {
    ReportRow row;
    row.Key = kReportTexts.summaryKey;
    row.Icon = kIconSummary;
    row.OptionText = path;
    row.Bold = true;
    if (foundCount > 0) {
        const std::string count = std::to_string(foundCount);
        row.OptionToolTip = count + std::string(kReportTexts.summaryFoundTip);
        row.StatusText = count + std::string(kReportTexts.summaryFoundStatus);
    } else {
        row.OptionToolTip = kReportTexts.summaryCleanTip;
        row.StatusText = kReportTexts.summaryCleanStatus;
    }
    return row;
}

// The sentence the status bar shows when the file cannot be read whole.
std::string ReadFailureText(const tarnovel::detail::LoadFailure& failure) {
    using tarnovel::detail::LoadStep;
    std::string text(kReportTexts.readFailure);
    if (!failure.reason.empty()) {
        text += failure.reason;
    } else if (failure.step == LoadStep::Memory) {
        text += kReportTexts.noMemory;
    } else if (failure.step == LoadStep::Changed) {
        text += kReportTexts.changed;
    } else {
        text += kReportTexts.notRegular;
    }
    return text;
}

}  // namespace

void ListRules::ClearRows() {
    rows_.clear();
    rowRefused_ = false;
}

std::string ListRules::InsertRowAtTop(std::string_view key, int icon) {
    const bool repeated =
        std::any_of(rows_.begin(), rows_.end(), [key](const Row& row) { return row.key == key; });
    rowRefused_ = repeated || icon < 1 || icon > iconCount_;
    if (rowRefused_) {
        return "row \"" + std::string(key) + "\" with icon " + std::to_string(icon) +
               " refused: " + (repeated ? "the key is in the list already" : "no such icon");
    }
    rows_.push_back(Row{std::string(key), {}, {}});
    return {};
}

std::string ListRules::SubItem(int column) const {
    if (column != kOptionColumn && column != kStatusColumn) {
        return "a call on sub-item " + std::to_string(column) +
               " refused: there are sub-items 1 and 2";
    }
    if (rowRefused_) {
        return std::string(kQuiet);
    }
    if (rows_.empty()) {
        return "a sub-item call with no row in the list; refused";
    }
    return {};
}

std::string ListRules::AddSubItem(int column, std::string_view key) {
    std::string refusal = SubItem(column);
    if (!refusal.empty()) {
        return refusal;
    }
    Row& top = rows_.back();
    const std::string& other = column == kOptionColumn ? top.statusKey : top.optionKey;
    if (other == key) {
        return "sub-item \"" + std::string(key) + "\" refused: its row holds the key already";
    }
    (column == kOptionColumn ? top.optionKey : top.statusKey) = key;
    return {};
}

void WriteRow(ReportView& view, const ReportRow& row) {
    view.InsertRowAtTop(row.Key, row.Icon);
    view.AddSubItem(kOptionColumn, row.Key, row.OptionText, row.OptionToolTip);
    view.AddSubItem(kStatusColumn, row.Key + "1", row.StatusText, std::nullopt);
    if (row.Bold) {
        view.SetSubItemBold(kOptionColumn);
        view.SetSubItemBold(kStatusColumn);
    }
    if (row.StatusColour) {
        view.SetSubItemForeColor(kStatusColumn, *row.StatusColour);
    }
    if (row.FindingToolTip) {
        view.SetSubItemToolTip(kOptionColumn, *row.FindingToolTip);
    }
}

namespace {

void RunScan(std::string_view path, ReportView& view) {
    std::int16_t foundCount = 0;

    view.SetStatus(kReportTexts.loading);
    tarnovel::detail::LoadResult loaded = tarnovel::detail::LoadWholeFile(path);
    if (loaded.failure) {
        view.SetStatus(ReadFailureText(*loaded.failure));
        return;
    }
    const std::string_view scanText = loaded.content.View();
    const std::string shownPath = ShownPath(path);

    // One pass over the raw bytes answers every check and finds where the version keys
    // stand. It only reads the text: the readers still cut their names from the raw bytes,
    // whose zero bytes and header values the checks' normalisation would remove.
    const tarnovel::detail::PassResult pass =
        tarnovel::detail::ScanPass(scanText, tarnovel::detail::FastestPass());
    // A name too long to show is not even built: a reader whose marker is missing would cut
    // all the rest of the file.
    const std::optional<std::string> productName =
        tarnovel::detail::ProductNameAt(scanText, pass.productKeyAt, kLongestShownName);
    const std::optional<std::string> internalName =
        tarnovel::detail::InternalNameAt(scanText, pass.internalKeyAt, kLongestShownName);
    const bool showProduct = IsShown(productName);
    const bool showInternal = IsShown(internalName);

    view.ClearRows();
    for (const CheckEntry& entry : kChecks) {
        if (entry.signature == mFileScan::Signature::VBApp) {
            if (showInternal) {
                WriteRow(view, InformationRow(kReportTexts.internalName, *internalName));
            }
            if (showProduct) {
                WriteRow(view, InformationRow(kReportTexts.productName, *productName));
            }
        }
        const bool found = pass.answers[static_cast<std::size_t>(entry.signature)];
        view.SetStatus(found ? entry.foundStatus : entry.notFoundStatus);
        WriteRow(view, CheckRow(entry, found, shownPath));
        if (found && entry.counted) {
            ++foundCount;
        }
    }

    view.SetStatus(kReportTexts.stopped);
    WriteRow(view, SummaryRow(foundCount, shownPath));
    view.SetStatus(std::to_string(foundCount) + std::string(kReportTexts.foundCount));
}

}  // namespace

void RefuseAmbiguousName(ReportView& view) {
    view.SetStatus(std::string(kReportTexts.readFailure) + std::string(kReportTexts.ambiguous));
}

void ScanFile(std::string_view path, ReportView& view) {
    try {
        RunScan(path, view);
    } catch (const std::bad_alloc&) {
        // Past the content itself a scan needs only small pieces of memory; when even those
        // cannot be had, the scan stops where it is, the rows already written stay and the
        // program goes on.
        view.SetStatus(kReportTexts.scanNoMemory);
    }
}

}  // namespace mReport
