#pragma once

#include <QString>

// Whether the places the program writes in belong to the user it runs as. Started as root with a
// user's home still in HOME (su without "-", sudo -E), it would make its folders in her home and
// rewrite her preferences as root's, which her own program can then no longer read.
class FolderOwners {
public:
    struct Finding {
        QString path;      // the first place of another user; empty when all are this user's
        QString owner;     // that user's name, or number when the system knows no name
        bool home = false; // the configuration folder itself or the home folder, rather than something
                           // the program made in them
        bool found() const { return !path.isEmpty(); }
    };

    // Looks at the configuration folder (where it is not made yet, at the nearest folder above it
    // within the home folder), at the folder the Documents folder would be made in when there is none,
    // then at the program's folders in the configuration folder and its preferences file.
    static Finding check(const QString &configBase, const QString &documentsBase, const QString &home);
    // The same for this session's folders.
    static Finding check();
    // The owner of what is at path when it is another user; empty when it is this user or nothing is
    // there.
    static QString otherOwner(const QString &path);
    // The name of the user this program runs as.
    static QString userName();
};
