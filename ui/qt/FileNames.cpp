#include "FileNames.h"

#include <QFile>
#include <QList>
#include <QMimeData>

#ifndef Q_OS_WIN
#include <dirent.h>
#include <sys/stat.h>
#endif

namespace FileNames {

namespace {

const QString kUriList = QStringLiteral("text/uri-list");

#ifndef Q_OS_WIN

// The first URL of a text/uri-list: lines end in CR LF, a line beginning with # is a
// comment.
QByteArray FirstUri(const QByteArray& list) {
    for (QByteArray line : list.split('\n')) {
        if (line.endsWith('\r')) {
            line.chop(1);
        }
        line = line.trimmed();
        if (!line.isEmpty() && !line.startsWith('#')) {
            return line;
        }
    }
    return {};
}

bool Exists(const QByteArray& path) {
    // lstat does not follow a final symbolic link, so a link whose target is gone still counts as
    // an entry.
    struct stat info {};
    return ::lstat(path.constData(), &info) == 0;
}

// The entries of folder whose names show as part, "." and ".." left out.
QList<QByteArray> EntriesShownAs(const QByteArray& folder, const QString& part) {
    QList<QByteArray> found;
    // An empty folder stands for the first part of a relative path.
    DIR* dir = ::opendir(folder.isEmpty() ? "." : folder.constData());
    if (dir == nullptr) {
        return found;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        // Different byte names can decode to the same text, so several entries may match.
        if (name != "." && name != ".." && QFile::decodeName(name) == part) {
            found.append(name);
        }
    }
    ::closedir(dir);
    return found;
}

#endif

}  // namespace

std::optional<FileName> DroppedFile(const QMimeData* data) {
#ifdef Q_OS_WIN
    Q_UNUSED(data);
    return std::nullopt;
#else
    if (data == nullptr || !data->hasFormat(kUriList)) {
        return std::nullopt;
    }
    const QByteArray uri = FirstUri(data->data(kUriList));
    if (!uri.toLower().startsWith("file:")) {
        return std::nullopt;
    }
    QByteArray rest = uri.mid(5);
    // file:///path and file://localhost/path name a file here; file:/path is seen too.
    if (rest.startsWith("//")) {
        // The search starts past the two slashes: in "//localhost/a%20b" it finds index 11,
        // leaving the host "localhost" and the path "/a%20b".
        const qsizetype slash = rest.indexOf('/', 2);
        if (slash < 0) {
            return std::nullopt;
        }
        const QByteArray host = rest.mid(2, slash - 2).toLower();
        if (!host.isEmpty() && host != "localhost") {
            return std::nullopt;
        }
        rest = rest.mid(slash);
    }
    if (!rest.startsWith('/')) {
        return std::nullopt;
    }
    // A query or a fragment is no part of the name; a '?' or '#' in it comes encoded.
    for (const char mark : {'?', '#'}) {
        if (const qsizetype at = rest.indexOf(mark); at >= 0) {
            rest.truncate(at);
        }
    }
    // Decoding comes after the cut at '?' and '#', so "/a%23b" becomes "/a#b" whole; decoded
    // earlier, it would be cut to "/a".
    const QByteArray bytes = QByteArray::fromPercentEncoding(rest);
    // A C string ends at a zero byte, so such a name would reach system calls shortened.
    if (bytes.contains('\0')) {
        return std::nullopt;
    }
    return FileName{QFile::decodeName(bytes), bytes};
#endif
}

std::optional<QByteArray> ChosenFile(const QString& chosen) {
    QByteArray asText = chosen.toUtf8();
#ifdef Q_OS_WIN
    return asText;
#else
    // Qt shows each byte that is not UTF-8 as U+FFFD, so a text without one is the UTF-8
    // of the one name that shows as it.
    if (!chosen.contains(QChar::ReplacementCharacter)) {
        return asText;
    }
    // Every path the text could stand for, part by part: a part holding U+FFFD may be any
    // entry of its folder shown as it, its own UTF-8 included (a name may hold U+FFFD
    // itself), and the dialog chose one that exists.
    QList<QByteArray> paths{QByteArray()};
    const QStringList parts = chosen.split(QLatin1Char('/'));
    for (qsizetype index = 0; index < parts.size() && !paths.isEmpty(); ++index) {
        const QString& part = parts[index];
        QList<QByteArray> longer;
        for (const QByteArray& path : paths) {
            const QByteArray folder = index > 0 ? path + '/' : path;
            if (!part.contains(QChar::ReplacementCharacter)) {
                longer.append(folder + part.toUtf8());
                continue;
            }
            for (const QByteArray& entry : EntriesShownAs(folder, part)) {
                longer.append(folder + entry);
            }
        }
        paths = longer;
    }
    QList<QByteArray> existing;
    for (const QByteArray& path : paths) {
        if (Exists(path)) {
            existing.append(path);
        }
    }
    if (existing.size() == 1) {
        return existing.constFirst();
    }
    if (existing.isEmpty()) {
        return asText;  // names no file, and the scan says so
    }
    // Which of them was chosen cannot be known, and a guess may scan another file than the
    // user's.
    return std::nullopt;
#endif
}

}  // namespace FileNames
