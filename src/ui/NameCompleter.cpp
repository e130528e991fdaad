#include "ui/NameCompleter.h"

#include <algorithm>

#include <QDir>
#include <QLineEdit>

#include "base/OffThread.h"
#include "ui/FileDialogs.h"

NameCompleter::NameCompleter(QLineEdit *field, std::function<QString()> folder)
    : QCompleter(field), m_folder(std::move(folder))
{
    setModel(&m_names);
    setCaseSensitivity(Qt::CaseSensitive);
    setModelSorting(QCompleter::CaseSensitivelySortedModel);
    field->setCompleter(this);
    connect(field, &QLineEdit::textEdited, this, &NameCompleter::typed);
}

void NameCompleter::typed(const QString &text)
{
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
    OffThread::then<QStringList>(
        this,
        [folder] {
            QStringList names = FileDialogs::firstNames(folder, FileDialogs::kQuickEntries + 1);
            if (names.size() > FileDialogs::kQuickEntries)
                return QStringList();
            std::sort(names.begin(), names.end());
            return names;
        },
        [this, typedFolder](QStringList names) {
            if (typedFolder != m_typedFolder)
                return;
            for (QString &name : names)
                name.prepend(typedFolder);
            m_names.setStringList(names);
            if (widget() && widget()->hasFocus() && !names.isEmpty()) {
                setCompletionPrefix(static_cast<QLineEdit *>(widget())->text());
                complete();
            }
        });
}
