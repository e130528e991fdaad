/*
 * Keeps the program's file types in one registry and answers two questions about a filter of type
 * names: which patterns a dialog shows, and whether a file or folder matches. _Initialize has to
 * fill the registry first; until then a filter resolves to no types. nameFilters and accepts both
 * turn the filter into types through resolve and read their extensions through extensionList. The
 * registry owns the types, so the plain pointers handed out hold only until _Initialize runs
 * again.
 */
#include "FileTypes.h"

#include "text/CatalogKeys.h"

#include <QFileInfo>
#include <QList>

#include <memory>

namespace {

struct Registry {
    // These own the types; byName only points at them.
    std::unique_ptr<FileType> document, textPlain, mailEmlx, specialFolder, mbox, any;
    // In the order of registration; a later type of the same name replaces an earlier one.
    QList<const FileType *> byName;
};

Registry &registry()
{
    // Built on first use, so it does not depend on the order in which statics of different files
    // are set up.
    static Registry r;
    return r;
}

std::unique_ptr<FileType> make(const QString &name, const QString &extensions, const QString &typeCode,
                               const QString &creatorCode, bool imported, const QString &conformsTo,
                               const QString &uti)
{
    auto t = std::make_unique<FileType>();
    t->name = name;
    t->extensions = extensions;
    t->typeCode = typeCode;
    t->creatorCode = creatorCode;
    t->mimeType = QString();
    t->imported = imported;
    t->conformsTo = conformsTo;
    t->uniformTypeIdentifier = uti;
    return t;
}

void registerType(const FileType *type)
{
    QList<const FileType *> &list = registry().byName;
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list.at(i)->name == type->name) {
            list[i] = type;
            return;
        }
    }
    list.append(type);
}

QStringList extensionList(const FileType &type)
{
    // Skipping empty parts matters for a type without extensions: a single empty string would
    // match every file name in accepts.
    return type.extensions.split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

QList<const FileType *> resolve(const QString &filter)
{
    QList<const FileType *> out;
    // Names are trimmed and unknown ones dropped, so "text/plain; nosuch" gives one type. The
    // order of the filter is kept.
    for (const QString &name : filter.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (const FileType *t = gFileTypes::find(name.trimmed()))
            out.append(t);
    return out;
}

} // namespace

namespace gFileTypes {

void _Initialize()
{
    Registry &r = registry();
    // Cleared before the types are rebuilt: registerType reads the names of the listed types, and
    // assigning a new type destroys the one it replaces.
    r.byName.clear();
    r.document = make(Version::kAppDocTypeDisplayName(), QStringLiteral(".qrv"), QStringLiteral("Qrvn"),
                      QStringLiteral("QRVN"), false, QStringLiteral("public.item"),
                      QStringLiteral("com.tellisk.quorvane.document"));
    registerType(r.document.get());
    r.textPlain = make(QStringLiteral("text/plain"),
                       QStringLiteral(".asc;.ascii;.bas;.c;.class;.cp;.cpp;.h;.hp;.hpp;.i3;.java;.m2;.m3;.mak;.text;.txt"),
                       QStringLiteral("TEXT"), QStringLiteral("????"), true, QString(), QString());
    registerType(r.textPlain.get());
    r.mailEmlx = make(QStringLiteral("mail/emlx"), QStringLiteral(".emlx;.eml"), QStringLiteral("    "),
                      QStringLiteral("    "), true, QString(), QString());
    registerType(r.mailEmlx.get());
    r.specialFolder = make(QStringLiteral("special/folder"), QString(), QStringLiteral("fold"),
                           QStringLiteral("MACS"), true, QString(), QString());
    registerType(r.specialFolder.get());
    r.mbox = make(QStringLiteral("mbox"), QStringLiteral(".mbox"), QString(), QString(), true, QString(), QString());
    registerType(r.mbox.get());
    r.any = make(QStringLiteral("special/any"), QStringLiteral(".*"), QStringLiteral("????"), QString(), true,
                 QString(), QStringLiteral("public.data"));
    registerType(r.any.get());
}

const FileType *Document() { return registry().document.get(); }
const FileType *TextPlain() { return registry().textPlain.get(); }
const FileType *MailEmlx() { return registry().mailEmlx.get(); }
const FileType *SpecialFolder() { return registry().specialFolder.get(); }
const FileType *Mbox() { return registry().mbox.get(); }
const FileType *Any() { return registry().any.get(); }

const FileType *find(const QString &name)
{
    for (const FileType *t : registry().byName)
        if (t->name == name)
            return t;
    return nullptr;
}

QStringList nameFilters(const QString &filter)
{
    QStringList out;
    // For "text/plain;mail/emlx" the second entry is "mail/emlx (*.emlx *.eml)".
    for (const FileType *t : resolve(filter)) {
        QStringList patterns;
        for (const QString &ext : extensionList(*t))
            patterns << QLatin1Char('*') + ext;
        // A type without extensions, such as special/folder, has no pattern and gives no entry.
        if (!patterns.isEmpty())
            out << t->name + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return out;
}

bool accepts(const QString &filter, const QFileInfo &item)
{
    const QString fileName = item.fileName();
    for (const FileType *t : resolve(filter)) {
        // Comparing pointers is enough, because resolve returns the registry's own objects.
        if (t == SpecialFolder()) {
            if (item.isDir())
                return true;
            continue;
        }
        // A folder matches through special/folder alone, so one named "old.mbox" is refused by
        // mbox and by special/any.
        if (item.isDir())
            continue;
        for (const QString &ext : extensionList(*t)) {
            // ".*" is compared as a whole, since endsWith would look for a literal asterisk; a
            // file without a dot matches it too.
            if (ext == QLatin1String(".*") || fileName.endsWith(ext, Qt::CaseInsensitive))
                return true;
        }
    }
    return false;
}

} // namespace gFileTypes
