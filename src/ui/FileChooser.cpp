/*
 * Lets the user pick one file to open or save, while folder listings and looks at typed names
 * answer later through callbacks. A change of folder passes through go, which stops the running
 * listing, empties the model and starts the next; batches fill the model, and listed then finishes
 * it, climbs to a parent or reports. Two counters mark the newest listing and the newest look, and
 * an answer carrying an older number is dropped. A file row or a typed name goes through
 * chooseTyped, chooseLooked and finish, which records the folder and accepts the dialog. After
 * construction, start supplies the first folder.
 */
#include "ui/FileChooser.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QShortcut>
#include <QSplitter>
#include <QStandardPaths>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "text/CatalogKeys.h"
#include "ui/Alerts.h"
#include "ui/FolderEntriesModel.h"
#include "ui/NameCompleter.h"
#include "ui/TextField.h"
#include "ui/WindowStatus.h"

namespace {

// A path is at most this long on Linux (PATH_MAX).
constexpr int kPathLength = 4096;
// Recent folders shown among the places.
constexpr int kRecentFolders = 6;
// A listing that runs longer than the bound says how far it got, once per this many entries.
constexpr int kSaidEvery = 8 * FileLook::kBatch;

// One list for the whole process, newest first, which every chooser shares. It is handed out by
// reference so that keepRecent can change it in place, and it has no lock, so it belongs to the
// window's thread.
QStringList &recentHeld()
{
    static QStringList folders;
    return folders;
}

// The wildcards of a filter such as "Text files (*.txt *.csv)"; a filter without brackets is its own.
QStringList wildcardsOf(const QString &filter)
{
    // Only a bracket pair at the very end counts: "Logs (old) (*.log)" gives "*.log". The brackets
    // may hold nothing, and the list is then empty.
    static const QRegularExpression bracketed(QStringLiteral("\\(([^()]*)\\)\\s*$"));
    const QRegularExpressionMatch match = bracketed.match(filter);
    const QString listed = match.hasMatch() ? match.captured(1) : filter;
    return listed.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

} // namespace

FileChooser::FileChooser(QWidget *parent, Mode mode, const QStringList &nameFilters)
    : QDialog(parent), m_mode(mode), m_filters(nameFilters)
{
    setObjectName(QStringLiteral("fileChooser"));
    setWindowTitle(mode == Mode::Open ? kFileChooser::kChooserOpenTitle() : kFileChooser::kChooserSaveTitle());
    setSizeGripEnabled(true);
    resize(780, 480);
    // The test is for the exact wildcard "*", so a filter of "*.*" does not count as taking all.
    // Without such a filter one is appended, which also means the type box has an entry when the
    // caller passes no filters.
    const bool takesAll = std::any_of(m_filters.cbegin(), m_filters.cend(),
                                      [](const QString &filter) { return wildcardsOf(filter).contains(QStringLiteral("*")); });
    if (!takesAll)
        m_filters << kFileChooser::kChooserAllFiles();

    m_model = new FolderEntriesModel(this);
    auto tool = [this](const QString &name, QStyle::StandardPixmap picture, const QString &tip) {
        auto *button = new QToolButton(this);
        button->setObjectName(name);
        button->setIcon(style()->standardIcon(picture));
        button->setToolTip(tip);
        button->setAutoRaise(true);
        return button;
    };
    m_backButton = tool(QStringLiteral("back"), QStyle::SP_ArrowBack, kFileChooser::kChooserBack());
    m_forwardButton = tool(QStringLiteral("forward"), QStyle::SP_ArrowForward, kFileChooser::kChooserForward());
    m_upButton = tool(QStringLiteral("up"), QStyle::SP_FileDialogToParent, kFileChooser::kChooserUp());
    m_newFolderButton = tool(QStringLiteral("newFolder"), QStyle::SP_FileDialogNewFolder, kFileChooser::kChooserNewFolder());
    m_folderLine = new QLabel(this);
    m_folderLine->setObjectName(QStringLiteral("folderLine"));
    m_folderLine->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // With the width ignored, a long path neither widens the window nor sets its minimum width;
    // the label shows what fits, and its tooltip carries the whole path.
    m_folderLine->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    m_places = new QListWidget(this);
    m_places->setObjectName(QStringLiteral("places"));
    m_places->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    m_places->setMinimumWidth(120);

    m_view = new QTableView(this);
    m_view->setObjectName(QStringLiteral("entries"));
    m_view->setModel(m_model);
    m_view->setShowGrid(false);
    m_view->setWordWrap(false);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setAlternatingRowColors(true);
    m_view->verticalHeader()->hide();
    // Rows all one height, columns of set widths: nothing measures a million rows.
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_view->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    m_view->horizontalHeader()->setSectionResizeMode(FolderEntriesModel::kName, QHeaderView::Stretch);
    m_view->horizontalHeader()->resizeSection(FolderEntriesModel::kSize, 90);
    m_view->horizontalHeader()->resizeSection(FolderEntriesModel::kModified, 150);
    m_view->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_view->horizontalHeader()->setSortIndicatorShown(true);
    // Set before sortIndicatorChanged is connected below, so this call does not reach setOrder.
    // The arrow tells the truth only as long as the model itself starts out by name, ascending.
    m_view->horizontalHeader()->setSortIndicator(FolderEntriesModel::kName, Qt::AscendingOrder);
    m_view->horizontalHeader()->setSectionsClickable(true);
    // Type-to-select looks in the current cell's column: kept on the names, where the model looks fast.
    connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex &now) {
        // Moving the current cell raises currentChanged once more; that second call finds the name
        // column and stops. NoUpdate leaves the selected row as it is.
        if (now.isValid() && now.column() != FolderEntriesModel::kName)
            m_view->selectionModel()->setCurrentIndex(now.siblingAtColumn(FolderEntriesModel::kName),
                                                      QItemSelectionModel::NoUpdate);
    });

    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("fileNameEdit"));
    TextField::of(m_name).setMaxLength(kPathLength);
    // The folder is asked for through a function rather than passed as a value, so completion
    // follows m_folder as the user moves about.
    new NameCompleter(m_name, [this] { return m_folder; });
    m_types = new QComboBox(this);
    m_types->setObjectName(QStringLiteral("fileTypes"));
    m_types->addItems(m_filters);
    m_hidden = new QCheckBox(kFileChooser::kChooserShowHidden(), this);
    m_hidden->setObjectName(QStringLiteral("showHidden"));
    m_buttons = new QDialogButtonBox(this);
    m_buttons->setObjectName(QStringLiteral("buttonBox"));
    auto *accept = m_buttons->addButton(mode == Mode::Open ? kFileChooser::kChooserOpenBtn() : kStandardButtons::kSaveBtn(),
                                        QDialogButtonBox::AcceptRole);
    auto *cancel = m_buttons->addButton(kStandardButtons::kCancelBtn(), QDialogButtonBox::RejectRole);
    // Return is the name field's and the list's: no button takes it behind their back.
    accept->setAutoDefault(false);
    cancel->setAutoDefault(false);
    m_statusLine = new QLabel(this);
    m_statusLine->setObjectName(QStringLiteral("statusLine"));
    m_statusLine->setWordWrap(true);
    m_statusLine->hide();
    // Receives what say sends to this window. An empty text hides the line, so it takes up no room
    // while there is nothing to tell.
    WindowStatus::setLine(this, [this](const QString &text) {
        m_statusLine->setText(text);
        m_statusLine->setVisible(!text.isEmpty());
    });

    auto *top = new QHBoxLayout;
    top->addWidget(m_backButton);
    top->addWidget(m_forwardButton);
    top->addWidget(m_upButton);
    top->addSpacing(6);
    top->addWidget(new QLabel(kFileChooser::kChooserLookIn(), this));
    top->addWidget(m_folderLine, 1);
    top->addWidget(m_newFolderButton);
    auto *middle = new QSplitter(this);
    middle->addWidget(m_places);
    middle->addWidget(m_view);
    middle->setStretchFactor(1, 1);
    middle->setSizes({170, 590});
    middle->setChildrenCollapsible(false);
    auto *fields = new QGridLayout;
    fields->addWidget(new QLabel(kFileChooser::kChooserFileName(), this), 0, 0);
    fields->addWidget(m_name, 0, 1);
    fields->addWidget(new QLabel(kFileChooser::kChooserFileTypes(), this), 1, 0);
    fields->addWidget(m_types, 1, 1);
    fields->addWidget(m_hidden, 2, 1);
    auto *foot = new QHBoxLayout;
    foot->addWidget(m_statusLine, 1);
    foot->addWidget(m_buttons, 0, Qt::AlignBottom);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(middle, 1);
    layout->addLayout(fields);
    layout->addLayout(foot);

    // A drag from another program is read as it enters: only the name field, a field like any
    // other (FieldEditing), takes one.
    for (QWidget *w : findChildren<QWidget *>())
        if (w != m_name)
            w->setAcceptDrops(false);
    setAcceptDrops(false);

    // Armed by go for each folder and stopped by listed. If it fires, the folder has gone a full
    // bound without finishing its listing, and quietCheck decides what to say or where to go.
    m_quiet = new QTimer(this);
    m_quiet->setSingleShot(true);
    m_quiet->setInterval(FileLook::kBound);
    connect(m_quiet, &QTimer::timeout, this, &FileChooser::quietCheck);

    connect(m_backButton, &QToolButton::clicked, this, &FileChooser::back);
    connect(m_forwardButton, &QToolButton::clicked, this, &FileChooser::forward);
    connect(m_upButton, &QToolButton::clicked, this, &FileChooser::up);
    connect(m_newFolderButton, &QToolButton::clicked, this, &FileChooser::newFolder);
    auto shortcut = [this](const QKeySequence &keys, QWidget *on, Qt::ShortcutContext context, void (FileChooser::*step)()) {
        auto *s = new QShortcut(keys, on, nullptr, nullptr, context);
        connect(s, &QShortcut::activated, this, step);
    };
    shortcut(QKeySequence(Qt::ALT | Qt::Key_Left), this, Qt::WindowShortcut, &FileChooser::back);
    shortcut(QKeySequence(Qt::ALT | Qt::Key_Right), this, Qt::WindowShortcut, &FileChooser::forward);
    shortcut(QKeySequence(Qt::ALT | Qt::Key_Up), this, Qt::WindowShortcut, &FileChooser::up);
    // Bound to the list alone: with a window-wide context, Backspace would compete with deleting a
    // character in the name field.
    shortcut(QKeySequence(Qt::Key_Backspace), m_view, Qt::WidgetShortcut, &FileChooser::up);
    // Where the platform activates on a single click, this and itemActivated can both run for one
    // click. The second go then finds the folder already current, so history gains no duplicate;
    // the listing merely starts again.
    connect(m_places, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        go(item->data(Qt::UserRole).toString(), Step::Ahead);
    });
    connect(m_places, &QListWidget::itemActivated, this, [this](QListWidgetItem *item) {
        go(item->data(Qt::UserRole).toString(), Step::Ahead);
    });
    connect(m_view, &QTableView::activated, this, [this](const QModelIndex &index) { activated(index.row()); });
    // Focus is asked for because code also moves the current row, when a folder is selected after
    // a listing. Without the test, that could replace a name the user is typing. Folder rows leave
    // the name field alone.
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &index) {
        if (index.isValid() && !m_model->entry(index.row()).isDir && m_view->hasFocus())
            m_name->setText(m_model->entry(index.row()).name);
    });
    connect(m_view->horizontalHeader(), &QHeaderView::sortIndicatorChanged, this,
            [this](int column, Qt::SortOrder order) { m_model->setOrder(column, order); });
    // The sorting message is cleared only if it is the one on show, so a notice about a replaced
    // start folder survives. The comparison rebuilds the sentence that listed says; both must keep
    // the same wording and count. The name in m_selectOnList is used up by one arrangement, found
    // or not, so that later sorting does not pull the selection back to it.
    connect(m_model, &FolderEntriesModel::arranged, this, [this] {
        if (m_statusLine->text() == kFileChooser::kChooserFolderSorting().arg(QLocale().toString(m_model->listed())))
            say(QString());
        if (!m_selectOnList.isEmpty()) {
            const int row = m_model->rowOf(m_selectOnList);
            if (row >= 0) {
                m_view->setCurrentIndex(m_model->index(row, 0));
                m_view->scrollTo(m_model->index(row, 0));
            }
            m_selectOnList.clear();
        }
    });
    connect(m_name, &QLineEdit::returnPressed, this, &FileChooser::chooseTyped);
    // With no name typed, the button acts on the current row, so it can open a folder. Any typed
    // text takes precedence over the row.
    connect(accept, &QPushButton::clicked, this, [this] {
        const QModelIndex current = m_view->currentIndex();
        if (m_name->text().isEmpty() && current.isValid())
            activated(current.row());
        else
            chooseTyped();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_types, &QComboBox::currentIndexChanged, this, &FileChooser::filterChosen);
    connect(m_hidden, &QCheckBox::toggled, m_model, &FolderEntriesModel::setShowHidden);
    // Called by hand because the type box got its items, and with them its current entry, before
    // its signal was connected. Without this the model would not receive the first filter's
    // patterns.
    filterChosen();
    fillPlaces();
    m_name->setFocus();
}

// The window can go while a folder is still being listed, so the listing is told to stop here,
// just as go does before it begins another.
FileChooser::~FileChooser()
{
    if (m_listing)
        m_listing->stop();
}

void FileChooser::setAcceptLabel(const QString &label)
{
    // Takes the first button the box lists, which relies on the accept role coming ahead of the
    // reject role. value(0) gives null instead of failing if there is no button.
    if (auto *accept = m_buttons->buttons().value(0))
        accept->setText(label);
}

QStringList FileChooser::recentFolders()
{
    return recentHeld();
}

// Moves a folder to the front instead of listing it twice: with A, B, C held, keeping C gives C,
// A, B. A seventh folder pushes out the oldest. Folders are compared as plain strings, so the same
// folder spelled in two ways would take two places.
void FileChooser::keepRecent(const QString &folder)
{
    if (folder.isEmpty())
        return;
    QStringList &folders = recentHeld();
    folders.removeAll(folder);
    folders.prepend(folder);
    while (folders.size() > kRecentFolders)
        folders.removeLast();
}

QString FileChooser::documentsFolder()
{
    // Where user-dirs.dirs names it: a file read, so off the window's thread, once.
    static QString found;
    if (!found.isEmpty())
        return found;
    // Only a folder that was found is remembered. When the look gives no answer, or names
    // something that is not a folder, this call returns the home folder and the next call looks
    // again.
    const std::optional<QString> looked = FileLook::within<QString>(QDir::homePath(), [] {
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        return FileLook::factsHere(documents).isDir ? documents : QString();
    });
    if (looked && !looked->isEmpty()) {
        found = *looked;
        return found;
    }
    return QDir::homePath();
}

void FileChooser::fillPlaces()
{
    const QIcon folderIcon = style()->standardIcon(QStyle::SP_DirIcon);
    auto add = [&](const QString &text, const QString &path, const QIcon &icon) {
        auto *item = new QListWidgetItem(icon, text, m_places);
        item->setData(Qt::UserRole, path);
        item->setToolTip(path);
    };
    add(kFileChooser::kChooserHome(), QDir::homePath(), style()->standardIcon(QStyle::SP_DirHomeIcon));
    add(kFileChooser::kChooserDocuments(), documentsFolder(), folderIcon);
    const QStringList recent = recentFolders();
    for (const QString &folder : recent) {
        // Home and Documents already have their own rows. Both sides are cleaned first, so a
        // trailing slash does not let one of them in a second time.
        if (QDir::cleanPath(folder) == QDir::cleanPath(QDir::homePath())
            || QDir::cleanPath(folder) == QDir::cleanPath(documentsFolder()))
            continue;
        // The root folder has an empty dirName, so its full path is shown instead.
        const QString name = QDir(folder).dirName();
        add(name.isEmpty() ? folder : name, folder, folderIcon);
    }
}

void FileChooser::start(const QString &folder, const QString &name)
{
    // Marks the folder as the start's own, which lets listed climb to a parent and quietCheck turn
    // to Documents. It must be set before go, which keeps it for Step::Stay and clears it for any
    // other step.
    m_startWanted = QDir::cleanPath(folder);
    m_name->setText(name);
    // A proposed name is typed over up to its extension.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // "report.csv" has its dot at 6, so "report" is selected; "archive.tar.gz" selects
    // "archive.tar". A name with no dot, or with its only dot in front as in ".profile", is
    // selected whole.
    m_name->setSelection(0, int(dot > 0 ? dot : name.size()));
    go(folder, Step::Stay);
}

// Turns typed text into a full path: "~/a" becomes a in the home folder, an absolute path stays,
// and anything else is taken from m_folder. So "../x" typed in /home/u gives /home/x. "~name" is
// not expanded and counts as a relative name. The cleaning works on the text alone and does not
// ask the disk.
QString FileChooser::resolved(const QString &typed) const
{
    QString path = typed;
    if (path == QLatin1String("~") || path.startsWith(QLatin1String("~/")))
        path = QDir::homePath() + path.mid(1);
    else if (QDir::isRelativePath(path))
        path = m_folder + QLatin1Char('/') + path;
    return QDir::cleanPath(path);
}

// The one way into a folder. Step tells how history is treated: Ahead records the folder being
// left, Back and Forward expect their caller to have moved the entries already, and Stay leaves
// history alone.
void FileChooser::go(const QString &folder, Step step)
{
    const QString next = QDir::cleanPath(folder);
    // Only the start and the folders it falls back to are the start's.
    if (step != Step::Stay)
        m_startWanted.clear();
    // Going ahead from /a to /b puts /a on the back list and drops whatever lay forward. An empty
    // m_folder (nothing shown yet) or the same folder again adds no entry.
    if (step == Step::Ahead && !m_folder.isEmpty() && next != m_folder) {
        m_back << m_folder;
        m_forward.clear();
    }
    m_folder = next;
    m_folderLine->setText(QDir::toNativeSeparators(m_folder));
    m_folderLine->setToolTip(m_folder);
    m_upButton->setEnabled(m_folder != QDir::rootPath());
    m_backButton->setEnabled(!m_back.isEmpty());
    m_forwardButton->setEnabled(!m_forward.isEmpty());
    if (m_listing)
        m_listing->stop();
    m_model->clear();
    m_answered = false;
    m_saidQuiet = false;
    // Empties the status line, so a caller with something to say about the move must say it after
    // go returns, as quietCheck does.
    say(QString());
    // Callbacks keep the number they were started with. Stopping a listing does not have to recall
    // answers already on their way: their number no longer matches, and they cannot mix another
    // folder's entries into the model.
    const quint64 generation = ++m_listGeneration;
    m_listing = FileLook::list(
        this, m_folder,
        [this, generation](const QList<FileLook::Facts> &batch) {
            if (generation != m_listGeneration)
                return;
            // Once the bound has passed, progress is said at the first batch and then about once
            // in eight. With full batches the remainder falls below kBatch only at the 8th, 16th
            // and so on; testing a range instead of zero still works when totals are not exact
            // multiples.
            const bool first = !m_answered;
            m_answered = true;
            m_model->add(batch);
            if (m_saidQuiet && (first || m_model->listed() % kSaidEvery < FileLook::kBatch))
                say(kFileChooser::kChooserFolderListing().arg(m_folder, QLocale().toString(m_model->listed())));
        },
        [this, generation](bool listable) { listed(generation, listable); });
    // Starting a running timer begins it afresh, so each folder gets the full bound, including
    // those reached by falling back.
    m_quiet->start();
}

// Ends the current listing. On success the model is finished; on failure a start folder gives way
// to its parent, while a folder the user went to stays shown with a message.
void FileChooser::listed(quint64 generation, bool listable)
{
    if (generation != m_listGeneration)
        return;
    m_answered = true;
    m_quiet->stop();
    if (!listable) {
        // A start folder that is gone: the one above it, as far as there is one.
        if (!m_startWanted.isEmpty() && m_folder != QDir::rootPath()) {
            // Stay keeps m_startWanted set, so the climb goes on: if /a/b/c and /a/b are both
            // gone, /a is tried next. It ends at the first folder that can be listed, or at the
            // root, where the failure is said.
            go(QFileInfo(m_folder).path(), Step::Stay);
            return;
        }
        m_startWanted.clear();
        say(kFileChooser::kChooserFolderNotListed().arg(m_folder));
        return;
    }
    m_startWanted.clear();
    m_model->finish();
    // What was said of this folder's listing gives way; what was said before it (where the chooser
    // opened instead of its start folder) stays.
    if (m_saidQuiet)
        say(kFileChooser::kChooserFolderSorting().arg(QLocale().toString(m_model->listed())));
}

// The folder has not answered within the bound, or lists on: said, and a start folder that does not
// answer gives way to the Documents folder.
void FileChooser::quietCheck()
{
    // From here until the next go, arriving batches report their progress and listed announces the
    // sorting.
    m_saidQuiet = true;
    if (m_answered) {
        say(kFileChooser::kChooserFolderListing().arg(m_folder, QLocale().toString(m_model->listed())));
        return;
    }
    const QString documents = documentsFolder();
    // When Documents is itself the silent folder, going there would only start the same wait over.
    if (!m_startWanted.isEmpty() && QDir::cleanPath(documents) != m_folder) {
        const QString wanted = m_folder;
        // Cleared before the move, since go with Stay would keep it: if Documents does not answer
        // either, that is said and no further fallback is tried.
        m_startWanted.clear();
        go(documents, Step::Stay);
        say(kStatus::kStatusFolderNotAnswered().arg(wanted, documents));
        return;
    }
    // The listing is not stopped here. Its generation is still the current one, so entries that
    // arrive late are shown after all.
    m_startWanted.clear();
    say(kFileChooser::kChooserFolderNotAnswered().arg(m_folder));
}

void FileChooser::up()
{
    if (m_folder == QDir::rootPath() || m_folder.isEmpty())
        return;
    // Leaving /home/u/docs for /home/u remembers "docs", and the arranged handler selects that row
    // once the parent is listed.
    m_selectOnList = QDir(m_folder).dirName();
    go(QFileInfo(m_folder).path(), Step::Ahead);
}

// With /a and /b on the back list and /c shown, this puts /c on the forward list, leaves /a behind
// and shows /b. takeLast runs before go's body, so go sets the buttons from the shortened list.
void FileChooser::back()
{
    if (m_back.isEmpty())
        return;
    m_forward << m_folder;
    go(m_back.takeLast(), Step::Back);
}

void FileChooser::forward()
{
    if (m_forward.isEmpty())
        return;
    // The mirror of back: the folder being left goes on the back list here, because go records
    // history only for Step::Ahead.
    m_back << m_folder;
    go(m_forward.takeLast(), Step::Forward);
}

void FileChooser::filterChosen()
{
    m_model->setPatterns(wildcardsOf(m_types->currentText()));
}

// The chosen type's extension, for a name typed without one.
QString FileChooser::withExtension(const QString &path) const
{
    const QString name = QFileInfo(path).fileName();
    // A dot anywhere in the name counts as an extension, so "v1.2" is left as typed.
    if (m_mode != Mode::Save || name.isEmpty() || name.contains(QLatin1Char('.')))
        return path;
    // The first wildcard of the plain form "*.ext" supplies the extension: "report" under "Text
    // files (*.txt *.csv)" becomes "report.txt". "*" and "*.tar.gz" do not fit the form and are
    // passed over; if none fits, the path comes back unchanged.
    for (const QString &wildcard : wildcardsOf(m_types->currentText())) {
        static const QRegularExpression plain(QStringLiteral("^\\*\\.([A-Za-z0-9_-]+)$"));
        const QRegularExpressionMatch match = plain.match(wildcard);
        if (match.hasMatch())
            return path + QLatin1Char('.') + match.captured(1);
    }
    return path;
}

// The typed name (Return, the accept button) is looked at off the window's thread: a folder is gone
// into, a file chosen. Until it answers, the chooser stays as it is.
void FileChooser::chooseTyped()
{
    const QString typed = m_name->text();
    if (typed.isEmpty())
        return;
    if (auto *completer = m_name->completer())
        completer->popup()->hide();
    const QString path = resolved(typed);
    const QString extended = withExtension(path);
    // Each new look outdates the one before, so pressing Return twice lets only the later answer
    // act.
    const quint64 generation = ++m_chooseGeneration;
    FileLook::then<QList<FileLook::Facts>>(
        this, path,
        [path, extended] {
            // The typed path comes first and the extended one, if looked at, last; chooseLooked
            // relies on that order. A folder called "data" is therefore entered even when saving
            // would turn "data" into "data.txt". The paths are captured by value because this part
            // runs away from the window's thread and must not touch widgets.
            QList<FileLook::Facts> looked{FileLook::factsHere(path)};
            if (extended != path && !looked.first().isDir)
                looked << FileLook::factsHere(extended);
            return looked;
        },
        [this, generation, path](QList<FileLook::Facts> looked) { chooseLooked(generation, path, looked); });
    // Said only where the look takes longer than the bound.
    QTimer::singleShot(FileLook::kBound, this, [this, generation, path] {
        // chooseLooked raises the number as it takes an answer. A look begun as 5 leaves 6 behind,
        // so this check stays silent when the answer came in time.
        if (generation == m_chooseGeneration)
            say(kFileChooser::kChooserNotAnswered().arg(path));
    });
}

void FileChooser::chooseLooked(quint64 generation, const QString &path, const QList<FileLook::Facts> &looked)
{
    if (generation != m_chooseGeneration)
        return;
    ++m_chooseGeneration;
    const FileLook::Facts &first = looked.first();
    if (first.isDir) {
        say(QString());
        m_name->clear();
        go(path, Step::Ahead);
        return;
    }
    // The extended path's facts if it was looked at, otherwise the typed path's own, so existence
    // is judged for the file that would be written.
    const FileLook::Facts &file = looked.last();
    const QString chosen = looked.size() > 1 ? withExtension(path) : path;
    if (m_mode == Mode::Open) {
        if (!file.exists) {
            say(kFileChooser::kChooserNotFound().arg(chosen));
            return;
        }
        finish(chosen);
        return;
    }
    // Declining leaves the chooser open with the name still in its field, so another can be typed.
    // A file that does not exist yet needs no question.
    if (file.exists && m_askBeforeReplacing
        && !moToolbox::Interface_ConfirmWarning(kFileChooser::kChooserReplace().arg(QFileInfo(chosen).fileName()), this,
                                            true))
        return;
    finish(chosen);
}

// Opens a folder row at once. A file row is put through the name field and chooseTyped, so it gets
// the same fresh look and the same question about replacing as a typed name.
void FileChooser::activated(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    const FileLook::Facts facts = m_model->entry(row);
    if (facts.isDir) {
        go(QDir(m_folder).filePath(facts.name), Step::Ahead);
        return;
    }
    m_name->setText(facts.name);
    chooseTyped();
}

void FileChooser::newFolder()
{
    bool ok = false;
    const QString name = QInputDialog::getText(this, kFileChooser::kChooserNewFolder(), kFileChooser::kChooserNewFolderName(),
                                               QLineEdit::Normal, kFileChooser::kChooserNewFolder(), &ok);
    if (!ok || name.trimmed().isEmpty())
        return;
    // Resolved like a typed file name, so "~/x" or an absolute path works too. mkdir makes a
    // single level: "a/b" fails unless a is already there.
    const QString path = resolved(name.trimmed());
    // The user may have moved on before the answer comes. Only if this folder is still shown is it
    // listed again, with the new folder to be selected; Stay keeps the relisting out of history.
    const QString in = m_folder;
    FileLook::then<bool>(
        this, path, [path] { return QDir().mkdir(path); },
        [this, path, in](bool made) {
            if (!made) {
                say(kFileChooser::kChooserNewFolderFailed().arg(path));
                return;
            }
            if (m_folder == in) {
                m_selectOnList = QFileInfo(path).fileName();
                go(m_folder, Step::Stay);
            }
        });
}

void FileChooser::say(const QString &text)
{
    WindowStatus::say(this, text);
}

void FileChooser::finish(const QString &file)
{
    // Stored before accept, so that whatever reacts to the dialog's acceptance finds the choice in
    // place. The recent folder is taken from the file's path, since a typed path can lie outside
    // m_folder.
    m_chosen = file;
    keepRecent(QFileInfo(file).path());
    accept();
}
