/*
 * Offers the names of the folder being typed, refilled only when the part up to the last "/"
 * changes. An edit reaches typed(), which starts a listing; its batches gather in a shared list,
 * and the final callback sorts them into the model and opens the popup.
 */
#include "ui/NameCompleter.h"

#include <algorithm>
#include <memory>

#include <QDir>
#include <QLineEdit>

#include "base/FileLook.h"

NameCompleter::NameCompleter(QLineEdit *field, std::function<QString()> folder)
    : QCompleter(field), m_folder(std::move(folder))
{
    setModel(&m_names);
    setCaseSensitivity(Qt::CaseSensitive);
    // A promise to Qt, which then searches the model by halves; the sort in typed() keeps it.
    setModelSorting(QCompleter::CaseSensitivelySortedModel);
    field->setCompleter(this);
    connect(field, &QLineEdit::textEdited, this, &NameCompleter::typed);
}

void NameCompleter::typed(const QString &text)
{
    // "src/ma" gives "src/"; "ma" gives "", since lastIndexOf() returns -1. The empty optional
    // differs even from "", so the first edit is not skipped.
    const QString typedFolder = text.left(text.lastIndexOf(QLatin1Char('/')) + 1);
    if (typedFolder == m_typedFolder)
        return;
    m_typedFolder = typedFolder;
    m_names.setStringList({});
    QString folder = typedFolder;
    if (folder.startsWith(QLatin1String("~/")))
        folder = QDir::homePath() + folder.mid(1);
    else if (QDir::isRelativePath(folder)) {
        const QString base = m_folder ? m_folder() : QString();
        if (base.isEmpty())
            return;
        folder = QDir(base).filePath(folder);
    }
    if (m_listing)
        m_listing->stop();
    auto names = std::make_shared<QStringList>();
    m_listing = FileLook::list(
        this, folder,
        [this, names](const QList<FileLook::Facts> &batch) {
            for (const FileLook::Facts &facts : batch)
                names->append(facts.name);
            // Too many to offer: the rest is not listed.
            if (names->size() > kMostNames) {
                names->clear();
                m_listing->stop();
            }
        },
        [this, typedFolder, names](bool) {
            // The field may have moved to another folder while this listing ran; its names would
            // be wrong there.
            if (typedFolder != m_typedFolder)
                return;
            QStringList offered = *names;
            std::sort(offered.begin(), offered.end());
            // The completer compares whole entries with the whole field, so "main.cpp" must become
            // "src/main.cpp" to match "src/ma".
            for (QString &name : offered)
                name.prepend(typedFolder);
            m_names.setStringList(offered);
            if (widget() && widget()->hasFocus() && !offered.isEmpty()) {
                // The names arrive after the keystroke that asked for them, so the popup is opened
                // here, for the text as it is by now.
                setCompletionPrefix(static_cast<QLineEdit *>(widget())->text());
                complete();
            }
        });
}
