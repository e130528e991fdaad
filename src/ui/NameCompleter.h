#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QCompleter>
#include <QStringListModel>

#include "base/FileLook.h"

class QLineEdit;

// Completes a file name typed in a field from the names of the folder it is typed in, listed on a
// thread of its own through FileLook: a folder of more entries than kMostNames offers none, and one
// that does not answer holds nothing but that thread. Qt's own completer lists the folder into a file
// system model on the window's thread, seconds for a folder of 100,000 mail files.
class NameCompleter : public QCompleter {
    Q_OBJECT

public:
    // A folder of more entries offers none: a completer filters its names on the window's thread.
    static constexpr int kMostNames = 10000;

    // folder: where a name that is not a whole path is ("" where only whole paths complete).
    NameCompleter(QLineEdit *field, std::function<QString()> folder);

private:
    void typed(const QString &text);

    std::function<QString()> m_folder;
    QStringListModel m_names;
    // The typed text up to its last "/", whose folder's names m_names holds or awaits.
    std::optional<QString> m_typedFolder;
    std::shared_ptr<FileLook::Listing> m_listing;
};
