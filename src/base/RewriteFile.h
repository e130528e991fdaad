#pragma once

#include <QFile>
#include <QString>

// A rewrite of a file (an export's, a print's) through a temporary beside it, whose name is noted as the
// program's own before its create is asked (SafeFile::noteWriting): a folder whose server goes as the
// temporary is made (made there, the answer never come back) leaves one that the next write there
// removes. The old file stays whole until commit() puts the new one in its place, a link's target where
// a link stands there; an existing file's permissions are kept. The temporary is locked while it is
// open, so that no tidying takes it; one neither committed nor cancelled goes with the file.
class RewriteFile : public QFile {
public:
    explicit RewriteFile(const QString &path);
    ~RewriteFile() override;

    // Names the temporary, notes it, has FileLook's read seam see it, then creates it (new only, with
    // created where given, else as a new file is made) and opens it for writing; an existing file's
    // permissions are kept. False, with the file's error, where it could not be made.
    bool open(QFileDevice::Permissions created = {});
    // Flushes, syncs and renames the new file into place. False, with the file's error, where any of it
    // failed: the old file is kept, and the new one goes with cancelWriting() or the file.
    bool commit();
    // The new file goes, where the file system lets it.
    void cancelWriting();
    // The temporary asked for, made or not (a create that never answered may have made it); empty where
    // none was asked for, or the one asked for was another's.
    QString temporary() const { return m_temporary; }

private:
    QString m_path;
    QString m_temporary;
    bool m_open = false;
};
