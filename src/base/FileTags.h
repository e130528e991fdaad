#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// What a file carries besides its bytes and that a rewrite through a new file would drop: its creation
// date and the tags the desktop gives it (the "user.xdg.tags" extended attribute, comma-separated).
// Where the system keeps none, the list is empty and writing it back changes nothing.
namespace FileTags {

struct Info {
    QDateTime created;
    QStringList tags;
};

Info read(const QString &path);
// Puts the noted creation date and tags back on the file; what the system cannot set is left alone.
void restore(const QString &path, const Info &info);

} // namespace FileTags
