#pragma once

#include <QString>
#include <QStringList>

class QFileInfo;

// A file type that dialogs and drop targets name: the name, the extensions (";"-separated, each with
// its "."), and the codes and identifiers that platforms with such metadata use.
struct FileType {
    QString name;
    QString extensions;
    QString typeCode;
    QString creatorCode;
    QString mimeType;
    bool imported = false;
    QString conformsTo;
    QString uniformTypeIdentifier;
};

// The program's six file types, built once at start-up. Callers name types by their names; several
// names joined by ";" make one filter ("text/plain;mail/emlx").
namespace gFileTypes {

// Builds and registers the six types. Start-up calls it once, before the application object exists.
void _Initialize();

// Each returns its type, or null before _Initialize has run.
const FileType *Document();
const FileType *TextPlain();
const FileType *MailEmlx();
const FileType *SpecialFolder();
const FileType *Mbox();
const FileType *Any();

// The registered type of that name, or null.
const FileType *find(const QString &name);

// The name filters of an open or save dialog for a filter of type names, one per known type
// ("Quorvane Documents (*.qrv)").
QStringList nameFilters(const QString &filter);

// True when item is a file or folder of one of the filter's types: a folder matches
// "special/folder", a file matches by its extension (ignoring case), and ".*" matches every file.
bool accepts(const QString &filter, const QFileInfo &item);

} // namespace gFileTypes
