#pragma once

#include <QString>

// Whether the places the program writes in belong to the user it runs as. The owner that counts is
// the home's: started as root with a user's home still in HOME (su without "-", sudo -E), it would
// make its folders in her home and rewrite her preferences as root's, which her own program can then
// no longer read. In a home of her own, something of the program's that another user made there is
// hers to take back.
class FolderOwners {
public:
    struct Finding {
        enum class Kind {
            None,
            NoHome,  // HOME is unset, "/" or relative: there is no home to keep anything in
            Another, // the home, or a folder outside it, of another user: nothing is written there
            Inside,  // in the user's own home, but another user's: the user takes it back
            Link,    // a link to another user's file or folder: the user removes the link
        };
        QString path;  // the place; empty when there is none
        QString owner; // that user's name, or number when the system knows no name
        Kind kind = Kind::None;
        bool found() const { return kind != Kind::None; }
    };

    // Looks at the home folder, at the configuration folder (where it is not made yet, at the nearest
    // folder above it within the home folder), at the folder the Documents folder would be made in
    // when there is none, then at the program's folders in the configuration folder and its
    // preferences file.
    static Finding check(const QString &configBase, const QString &documentsBase, const QString &home);
    // The same for this session's folders.
    static Finding check();
    // What is at path when another user owns it (or what it links to), within this session's home;
    // None when it is this user's or nothing is there.
    static Finding otherUsers(const QString &path);
    // The name of the user this program runs as.
    static QString userName();
};
