// A Linux file name is bytes, which need not be UTF-8, while Qt hands names over as text,
// with each byte that is not UTF-8 turned into U+FFFD on the way. These find the exact
// bytes again where they can be known.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

class QMimeData;

namespace FileNames {

// A file name as the path box shows it, and the bytes that name the file: none where the
// text shown fits more than one file and which of them was meant cannot be known.
struct FileName {
    QString shown;
    std::optional<QByteArray> bytes = QByteArray();
};

// The first local file of a drop, taken from the raw text/uri-list: the percent-decoded
// bytes of its file:// URL. Nullopt when the list names no file of this machine first, or
// where names are not bytes (Windows).
std::optional<FileName> DroppedFile(const QMimeData* data);

// The bytes of the file the file dialog chose, of which it handed over only the text.
// Each part of the path that holds U+FFFD is matched against the entries of its folder, by
// the text they show; of the paths that come out, the one that names a file is taken. Where
// none does, the text's UTF-8, which names no file either; where more than one does,
// nullopt, so that the window refuses the name rather than read a file the user may not
// have chosen. Elsewhere than on Linux and other POSIX systems the text's UTF-8.
std::optional<QByteArray> ChosenFile(const QString& chosen);

}  // namespace FileNames
