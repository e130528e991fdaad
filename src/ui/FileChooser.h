#pragma once

#include <memory>

#include <QDialog>
#include <QStringList>

#include "base/FileLook.h"

class FolderEntriesModel;
class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QTableView;
class QTimer;
class QToolButton;

// The program's file chooser, for Open, Save As, Export, From a Text File and Print to file. It never
// looks at the file system itself: every folder it goes into (its start folder, a typed path, a row,
// Up, Back, Forward, a place) is listed through FileLook in batches, off the window's thread, and a
// typed name is looked at there before it is chosen. A folder that does not answer leaves the chooser
// usable, says so at its foot and fills when it answers. Nothing in it but its name field takes a drag.
class FileChooser : public QDialog {
    Q_OBJECT

public:
    enum class Mode { Open, Save };

    // nameFilters: as "Text files (*.txt *.csv)"; "All files (*)" is added where none takes every file.
    FileChooser(QWidget *parent, Mode mode, const QStringList &nameFilters);
    ~FileChooser() override;

    // Goes into folder (where it does not answer within FileLook::kBound, into the Documents folder,
    // saying why) with name in the name field.
    void start(const QString &folder, const QString &name = QString());
    // Whether a save asks before a file is replaced (the print dialog asks itself).
    void setAskBeforeReplacing(bool ask) { m_askBeforeReplacing = ask; }
    void setAcceptLabel(const QString &label);

    // The file chosen once accepted.
    QString chosen() const { return m_chosen; }
    // The folder shown (or being listed).
    QString folder() const { return m_folder; }

    // The folders this run's choosers were left in, the last first.
    static QStringList recentFolders();
    static void keepRecent(const QString &folder);
    // The Documents folder, or home where it cannot be told.
    static QString documentsFolder();

private:
    enum class Step { Stay, Ahead, Back, Forward };

    void go(const QString &folder, Step step);
    void listed(quint64 generation, bool listable);
    void quietCheck();
    void up();
    void back();
    void forward();
    void chooseTyped();
    void chooseLooked(quint64 generation, const QString &path, const QList<FileLook::Facts> &looked);
    void activated(int row);
    void newFolder();
    void filterChosen();
    void say(const QString &text);
    QString resolved(const QString &typed) const;
    QString withExtension(const QString &path) const;
    void fillPlaces();
    void finish(const QString &file);

    Mode m_mode;
    QStringList m_filters;
    bool m_askBeforeReplacing = true;
    QString m_folder;
    QString m_startWanted;
    QStringList m_back;
    QStringList m_forward;
    QString m_chosen;
    std::shared_ptr<FileLook::Listing> m_listing;
    quint64 m_listGeneration = 0;
    quint64 m_chooseGeneration = 0;
    bool m_answered = false;
    bool m_saidQuiet = false;
    QString m_selectOnList;

    FolderEntriesModel *m_model;
    QListWidget *m_places;
    QToolButton *m_backButton;
    QToolButton *m_forwardButton;
    QToolButton *m_upButton;
    QToolButton *m_newFolderButton;
    QLabel *m_folderLine;
    QTableView *m_view;
    QLineEdit *m_name;
    QComboBox *m_types;
    QCheckBox *m_hidden;
    QLabel *m_statusLine;
    QDialogButtonBox *m_buttons;
    QTimer *m_quiet;
};
