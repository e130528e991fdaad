/*
 * Turns control designs into live widgets and routes their events to handlers looked up by name.
 * For each design, create() makes the object, applies its properties, places it on its parent and
 * binds its events; a record per object holds what placement, tab order and resizing need later. A
 * container must therefore be created before the controls on its pages. finish() chains the tab
 * order over the controls made so far, and Open handlers wait in a queue until runOpenHandlers().
 */
#include "mainwindow/WindowBuilder.h"

#include <QAction>
#include <QCheckBox>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTextEdit>
#include <QToolButton>

#include "base/ExceptionGuard.h"
#include "mainwindow/Canvas.h"
#include "mainwindow/PagePanel.h"
#include "mainwindow/PopupMenu.h"
#include "mainwindow/TabPanel.h"
#include "mainwindow/WindowEventChannel.h"
#include "mainwindow/WindowTimer.h"
#include "ui/ListBox.h"
#include "ui/Toolbar_Main.h"
#include "ui/cColoredCountLabel.h"

namespace {

// Raises the focus, key and mouse events of one control to its bound handlers.
class ControlEventFilter : public QObject {
public:
    using Fn = std::function<QVariant(const QVariantList &)>;
    // The parent is the watched control itself, so the filter is deleted with it.
    explicit ControlEventFilter(QObject *parent) : QObject(parent) {}
    // An empty function means that the event has no handler; WindowBuilder::bind() fills them in
    // one by one.
    Fn keyDown, gotFocus, lostFocus, mouseDown;

    // Answering true keeps the event from the control, so a key or mouse handler that returns true
    // swallows it. Focus events are always passed on.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
            if (keyDown) {
                auto *k = static_cast<QKeyEvent *>(event);
                QString key = k->text();
                // Backspace reaches the handler as character 8, whatever text the key event
                // carries.
                if (k->key() == Qt::Key_Backspace)
                    key = QString(QChar(8));
                // A key without text, such as an arrow, still raises the handler, with an empty
                // string. Only an event with neither text nor key code is passed over.
                if (!key.isEmpty() || k->key() != 0)
                    return keyDown({key}).toBool();
            }
            break;
        case QEvent::FocusIn:
        case QEvent::FocusOut:
            // A control with neither focus handler is not recorded as the holder of the focus.
            if (gotFocus || lostFocus)
                focusChanged(static_cast<QWidget *>(watched), static_cast<QFocusEvent *>(event));
            break;
        case QEvent::MouseButtonPress:
            if (mouseDown) {
                // The position is relative to the control, not to the window.
                const QPoint p = static_cast<QMouseEvent *>(event)->position().toPoint();
                return mouseDown({p.x(), p.y()}).toBool();
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    // Per window, the control that its focus handlers last saw get the focus and not yet lose it. A
    // menu, a pop-up or another window borrows the keyboard and gives it back without a move between
    // controls, so what the handlers hold (the undo snapshot) survives opening the Edit menu.
    class HeldFocus : public QObject {
    public:
        using QObject::QObject;
        // This is the filter of the control, not the widget. The pointer turns null when the
        // filter is deleted along with its control, so no dead filter is called.
        QPointer<QObject> control;

        // One per window, made at first use and owned by the window. The class has no Q_OBJECT
        // macro, so it is found by its object name and cast.
        static HeldFocus *of(QWidget *window)
        {
            static const QString kName = QStringLiteral("heldFocus");
            if (auto *found = window->findChild<QObject *>(kName, Qt::FindDirectChildrenOnly))
                return static_cast<HeldFocus *>(found);
            auto *held = new HeldFocus(window);
            held->setObjectName(kName);
            return held;
        }
    };

    // These reasons mean that the focus went to a pop-up, the menu bar or another window, and may
    // come back to the same control.
    static bool borrowed(const QFocusEvent *event)
    {
        const Qt::FocusReason r = event->reason();
        return r == Qt::PopupFocusReason || r == Qt::MenuBarFocusReason || r == Qt::ActiveWindowFocusReason;
    }

    // Turns Qt's focus events into handler calls that pair up. With A focused, opening a menu
    // raises nothing and A stays the holder; if the focus then returns to A, again nothing is
    // raised, but if it goes to B, A's lostFocus runs and then B's gotFocus.
    void focusChanged(QWidget *control, QFocusEvent *event)
    {
        HeldFocus *held = HeldFocus::of(control->window());
        if (event->type() == QEvent::FocusOut) {
            // A control that is not the holder has already been told of its loss, or never gained
            // the focus, so its FocusOut raises nothing.
            if (borrowed(event) || held->control != this)
                return;
            // Cleared before the handler runs: if the handler moves the focus itself, the loss is
            // not raised a second time.
            held->control = nullptr;
            if (lostFocus)
                lostFocus({});
            return;
        }
        if (held->control == this)
            return; // the keyboard came back
        // The focus moved while it was borrowed: the control that had it loses it first.
        if (auto *previous = static_cast<ControlEventFilter *>(held->control.data())) {
            held->control = nullptr;
            if (previous->lostFocus)
                previous->lostFocus({});
        }
        // Recorded before gotFocus runs, so a focus change made inside that handler finds this
        // control as the holder.
        held->control = this;
        if (gotFocus)
            gotFocus({});
    }
};

// Gives the one filter of a control, installing it at first use. KeyDown, GotFocus, LostFocus and
// MouseDown of the same control share it, so an event is filtered once however many of them are
// bound.
ControlEventFilter *filterOf(QObject *object)
{
    static const QString kName = QStringLiteral("controlEventFilter");
    if (auto *found = object->findChild<QObject *>(kName, Qt::FindDirectChildrenOnly))
        return static_cast<ControlEventFilter *>(found);
    auto *f = new ControlEventFilter(object);
    f->setObjectName(kName);
    object->installEventFilter(f);
    return f;
}

// Reads the low 24 bits as red, green and blue and drops the rest; the colour is opaque. 0xFF8000
// gives red 255, green 128, blue 0.
QColor colourOf(const QVariant &v)
{
    return QColor::fromRgb(QRgb(v.toUInt() & 0xFFFFFF));
}

// Codes other than 2 and 3 align left. The vertical centre is always included, because setting an
// alignment replaces both directions.
Qt::Alignment alignmentOf(qint64 code)
{
    switch (code) {
    case 2:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    case 3:
        return Qt::AlignRight | Qt::AlignVCenter;
    default:
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

} // namespace

WindowBuilder::WindowBuilder(QMainWindow *window, QWidget *content) : m_window(window), m_content(content) {}

// Widgets start as children of the content and place() moves them to a page if needed; the timer,
// the toolbar and the event channel belong to the window instead. An unknown class throws before
// create() has registered anything.
QObject *WindowBuilder::allocate(const QString &c)
{
    QWidget *p = m_content;
    if (c == QLatin1String("TabPanel"))
        return new TabPanel(p);
    if (c == QLatin1String("PagePanel"))
        return new PagePanel(p);
    if (c == QLatin1String("CheckBox"))
        return new QCheckBox(p);
    if (c == QLatin1String("TextArea")) {
        auto *t = new QTextEdit(p);
        // Pasted text loses its formatting, so the area holds plain text only.
        t->setAcceptRichText(false);
        return t;
    }
    if (c == QLatin1String("TextField"))
        return new QLineEdit(p);
    if (c == QLatin1String("Listbox"))
        return new ListBox(p);
    if (c == QLatin1String("BevelButton")) {
        auto *b = new QToolButton(p);
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        return b;
    }
    if (c == QLatin1String("PushButton"))
        return new QPushButton(p);
    if (c == QLatin1String("Label")) {
        auto *l = new QLabel(p);
        // Without this QLabel guesses the format, and a caption that looks like markup would be
        // rendered instead of shown as written.
        l->setTextFormat(Qt::PlainText);
        return l;
    }
    if (c == QLatin1String("ProgressBar")) {
        auto *b = new QProgressBar(p);
        b->setTextVisible(false);
        return b;
    }
    if (c == QLatin1String("PopupMenu"))
        return new PopupMenu(p);
    if (c == QLatin1String("Separator")) {
        auto *f = new QFrame(p);
        f->setFrameShape(QFrame::HLine);
        f->setFrameShadow(QFrame::Sunken);
        return f;
    }
    if (c == QLatin1String("Canvas"))
        return new Canvas(p);
    if (c == QLatin1String("cColoredCountLabel"))
        return new cColoredCountLabel(p);
    if (c == QLatin1String("Timer")) {
        auto *t = new WindowTimer(m_window);
        t->_SetWindow(m_window);
        return t;
    }
    if (c == QLatin1String("Toolbar_Main")) {
        auto *t = new Toolbar_Main(m_window);
        // The main window lays the toolbar out, which is why place() and contentResized() pass
        // toolbars by.
        m_window->addToolBar(Qt::TopToolBarArea, t);
        return t;
    }
    if (c == QLatin1String("cInterfaceHandler")) {
        auto *channel = new WindowEventChannel(m_window);
        channel->_SetWindow(m_window);
        return channel;
    }
    throw TypeMismatchException(QStringLiteral("No control class ") + c);
}

// The order of the steps matters: properties are recorded before place() reads them, and events
// are bound last, so that setting the initial values raises no handler.
QObject *WindowBuilder::create(const ControlDesign &design)
{
    const QString name = QString::fromLatin1(design.name);
    QObject *object = allocate(QString::fromLatin1(design.className));
    object->setObjectName(name);
    m_registry.insert(name, object);
    // The creation order is kept apart from the registry: finish() uses it to settle equal tab
    // indexes.
    m_order.append(name);
    m_records.insert(object, Record());

    for (const CatalogProperty &c : design.catalog) {
        // A catalog entry is either a picture, looked up by name, or a text. Without a picture
        // source the property gets an empty pixmap.
        if (c.picture) {
            const QPixmap pic = pictures ? pictures(QString::fromLatin1(c.picture)) : QPixmap();
            applyProperty(object, QString::fromLatin1(c.property), pic);
        } else {
            applyProperty(object, QString::fromLatin1(c.property), c.text(QString()));
        }
    }
    // Applied after the catalog, so a value given in both places ends as the one in this list.
    if (design.hasList)
        applyPropertyList(object, design.properties);
    place(object);
    for (const EventBinding &b : design.events)
        bind(object, QString::fromLatin1(b.event), QString::fromLatin1(b.handler));
    return object;
}

// The order of the list counts for some controls: an initialvalue that follows a selectedrowindex
// clears the menu, and the selection goes with it.
void WindowBuilder::applyPropertyList(QObject *object, const PropertyList &list)
{
    for (const ControlProperty &p : list)
        applyProperty(object, QString::fromLatin1(p.name), p.value);
}

// Applies one property by its name, in any letter case. Placement goes to the record, and also to
// the widget once it is placed. Then come the properties shared by several classes, then those of
// a single class. A name that the control has no use for is ignored without an error.
void WindowBuilder::applyProperty(QObject *object, const QString &property, const QVariant &v)
{
    Record &rec = m_records[object];
    const QString n = property.toLower();
    auto *w = qobject_cast<QWidget *>(object);

    // Placement and identity
    if (n == QLatin1String("name") || n == QLatin1String("index"))
        return;
    // Parent and page are only noted here; place() reads them once, so a change after placement
    // does not move the control.
    if (n == QLatin1String("initialparent")) {
        rec.parentName = v.toString();
        return;
    }
    if (n == QLatin1String("tabpanelindex")) {
        rec.page = v.toLongLong();
        return;
    }
    if (n == QLatin1String("left") || n == QLatin1String("top") || n == QLatin1String("width") || n == QLatin1String("height")) {
        rec.hasRect = true;
        if (rec.placed && w)
            rec.rect = windowRect(w); // a list applied later starts from where the control is now
        const int i = int(v.toLongLong());
        // moveLeft and moveTop keep the size, where setLeft and setTop would shift one edge alone.
        // The four properties can thus come in any order: left 20 and width 100 cover x 20 to 119
        // either way.
        if (n == QLatin1String("left"))
            rec.rect.moveLeft(i);
        else if (n == QLatin1String("top"))
            rec.rect.moveTop(i);
        else if (n == QLatin1String("width"))
            rec.rect.setWidth(i);
        else
            rec.rect.setHeight(i);
        // Before placement the rectangle waits in the record, since its offset depends on a parent
        // that is not set yet.
        if (rec.placed && w)
            setWindowRect(w, rec.rect);
        return;
    }
    // The locks act only when contentResized() reads them; setting one moves nothing by itself.
    if (n == QLatin1String("lockleft")) { rec.anchors.left = v.toBool(); return; }
    if (n == QLatin1String("locktop")) { rec.anchors.top = v.toBool(); return; }
    if (n == QLatin1String("lockright")) { rec.anchors.right = v.toBool(); return; }
    if (n == QLatin1String("lockbottom")) { rec.anchors.bottom = v.toBool(); return; }
    // Read by finish(); a negative index leaves the control out of the chain.
    if (n == QLatin1String("tabindex")) { rec.tabIndex = int(v.toLongLong()); return; }
    // Kept in the record as well, because place() may have to reparent the widget, which hides it,
    // and sets the visibility after that.
    if (n == QLatin1String("visible")) {
        rec.visible = v.toBool();
        if (rec.placed && w)
            w->setVisible(rec.visible);
        return;
    }

    // Timers
    if (auto *t = qobject_cast<WindowTimer *>(object)) {
        if (n == QLatin1String("period"))
            t->setPeriod(v.toLongLong());
        else if (n == QLatin1String("runmode"))
            t->setRunMode(int(v.toLongLong()));
        return;
    }
    // What follows needs a widget; the event channel has only the recorded properties above.
    if (!w)
        return;

    // Comes before the general colour branches, which would otherwise set the palette instead of
    // the badge's own colours. Its other properties go on to the branches below.
    if (auto *badge = qobject_cast<cColoredCountLabel *>(w)) {
        if (n == QLatin1String("backcolor")) { badge->setBackColor(v.toUInt()); return; }
        if (n == QLatin1String("textcolor")) { badge->setTextColor(v.toUInt()); return; }
        if (n == QLatin1String("formattedcount")) { badge->setFormattedCount(v.toString()); return; }
    }
    if (n == QLatin1String("enabled")) { w->setEnabled(v.toBool()); return; }
    // Only false has an effect; true leaves the focus policy that the class came with. A control
    // set to NoFocus is also skipped by finish().
    if (n == QLatin1String("tabstop") || n == QLatin1String("allowfocus")) {
        if (!v.toBool())
            w->setFocusPolicy(Qt::NoFocus);
        return;
    }
    if (n == QLatin1String("tooltip")) { w->setToolTip(v.toString()); return; }
    if (n == QLatin1String("fontname")) {
        const QString f = v.toString();
        // Keeps the name as it was given, since a system font set below reports a family name of
        // its own.
        w->setProperty("designFontName", f);
        QFont font = w->font();
        // The two system names replace the whole font, with its size and style, so fontsize, bold
        // and the like must be applied after fontname. A family name changes the family alone.
        if (f == QLatin1String("SmallSystem"))
            font = QFontDatabase::systemFont(QFontDatabase::SmallestReadableFont);
        else if (f == QLatin1String("System"))
            font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        else
            font.setFamily(f);
        w->setFont(font);
        return;
    }
    if (n == QLatin1String("fontsize")) {
        // A size of 0 is noted but leaves the font as it is; 12.5 is rounded to 13 pixels.
        w->setProperty("designFontSize", v.toDouble());
        // Stored sizes are the design's pixels: the layout was made for them.
        if (v.toDouble() > 0) {
            QFont font = w->font();
            font.setPixelSize(qRound(v.toDouble()));
            w->setFont(font);
        }
        return;
    }
    if (n == QLatin1String("bold") || n == QLatin1String("italic") || n == QLatin1String("underline")) {
        QFont font = w->font();
        if (n == QLatin1String("bold"))
            font.setBold(v.toBool());
        else if (n == QLatin1String("italic"))
            font.setItalic(v.toBool());
        else
            font.setUnderline(v.toBool());
        w->setFont(font);
        return;
    }
    if (n == QLatin1String("textcolor")) {
        // Labels draw with WindowText, text fields with Text and buttons with ButtonText, so all
        // three are set without asking for the class.
        for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            setLiveColor(w, role, colourOf(v));
        return;
    }
    if (n == QLatin1String("backgroundcolor") || n == QLatin1String("backcolor")) {
        // Only the text controls take a background colour, as Base is the role they fill with; for
        // others it is ignored.
        if (qobject_cast<QTextEdit *>(w) || qobject_cast<QLineEdit *>(w))
            setLiveColor(w, QPalette::Base, colourOf(v));
        return;
    }
    if (n == QLatin1String("caption") || n == QLatin1String("text")) {
        const QString text = v.toString();
        // QAbstractButton covers check boxes, push buttons and bevel buttons alike.
        if (auto *b = qobject_cast<QAbstractButton *>(w))
            b->setText(text);
        else if (auto *l = qobject_cast<QLabel *>(w))
            l->setText(text);
        else if (auto *e = qobject_cast<QLineEdit *>(w))
            e->setText(text);
        else if (auto *a = qobject_cast<QTextEdit *>(w))
            a->setPlainText(text);
        return;
    }
    if (n == QLatin1String("tabdefinition")) {
        if (auto *t = qobject_cast<TabPanel *>(w))
            t->setTabDefinition(v.toString());
        return;
    }
    if (n == QLatin1String("icon")) {
        if (auto *b = qobject_cast<QAbstractButton *>(w)) {
            const QPixmap pic = v.value<QPixmap>();
            b->setIcon(QIcon(pic));
            // The size is in layout units: a picture of 32 by 32 pixels with a device pixel ratio
            // of 2 gives an icon of 16 by 16.
            b->setIconSize(pic.deviceIndependentSize().toSize());
        }
        return;
    }
    if (n == QLatin1String("backdrop")) {
        if (auto *c = qobject_cast<Canvas *>(w))
            c->setBackdrop(v.value<QPixmap>());
        return;
    }
    // The meaning depends on the class: a tab counted from 0, a progress cut to a whole number
    // (99.9 becomes 99), or the checked state of a button.
    if (n == QLatin1String("value")) {
        if (auto *t = qobject_cast<TabPanel *>(w))
            t->setValue(int(v.toLongLong()));
        else if (auto *p = qobject_cast<QProgressBar *>(w))
            p->setValue(int(v.toDouble()));
        else if (auto *b = qobject_cast<QAbstractButton *>(w))
            b->setChecked(v.toBool());
        return;
    }
    if (n == QLatin1String("visualstate")) {
        // 1 is checked, 2 is partially checked, and any other number is unchecked.
        if (auto *c = qobject_cast<QCheckBox *>(w))
            c->setCheckState(v.toLongLong() == 1 ? Qt::Checked : v.toLongLong() == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
        return;
    }
    if (n == QLatin1String("default") || n == QLatin1String("cancel")) {
        if (auto *b = qobject_cast<QPushButton *>(w)) {
            if (n == QLatin1String("default"))
                b->setDefault(v.toBool());
            // An auto-default button in a dialog becomes the default while it has the focus;
            // switched off, the design's default button stays the default. For cancel this is the
            // only effect.
            b->setAutoDefault(false);
        }
        return;
    }

    // From here each block serves one class and returns, whether or not it knew the name.
    if (auto *p = qobject_cast<PopupMenu *>(w)) {
        if (n == QLatin1String("initialvalue"))
            p->setInitialValue(v.toString());
        else if (n == QLatin1String("selectedrowindex"))
            p->setListIndex(int(v.toLongLong()));
        return;
    }
    // A range of 0 to 0 is what QProgressBar shows as busy, so a maximum of 0 does the same. The
    // bar starts with a range of 0 to 100 and ignores a value outside it, so a larger value has to
    // follow its maximumvalue.
    if (auto *p = qobject_cast<QProgressBar *>(w)) {
        if (n == QLatin1String("maximumvalue"))
            p->setRange(0, int(v.toLongLong()));
        else if (n == QLatin1String("indeterminate") && v.toBool())
            p->setRange(0, 0);
        return;
    }
    // The two may come in either order: the panel remembers the selected index and applies it
    // again when pages are added.
    if (auto *p = qobject_cast<PagePanel *>(w)) {
        if (n == QLatin1String("panelcount"))
            p->setPanelCount(int(v.toLongLong()));
        else if (n == QLatin1String("selectedpanelindex"))
            p->setSelectedPanelIndex(int(v.toLongLong()));
        return;
    }
    // A row selection type of 1 allows several rows, any other just one. A scroll bar that is
    // allowed shows only as needed.
    if (auto *l = qobject_cast<ListBox *>(w)) {
        if (n == QLatin1String("columncount"))
            l->setColumnCount(int(v.toLongLong()));
        else if (n == QLatin1String("columnwidths"))
            l->setColumnWidths(v.toString());
        else if (n == QLatin1String("hasheader"))
            l->setHasHeader(v.toBool());
        else if (n == QLatin1String("defaultrowheight"))
            l->setDefaultRowHeight(int(v.toLongLong()));
        else if (n == QLatin1String("rowselectiontype"))
            l->setSelectionMode(v.toLongLong() == 1 ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
        else if (n == QLatin1String("headingindex"))
            l->setSortedColumn(int(v.toLongLong()));
        else if (n == QLatin1String("allowrowreordering"))
            l->setAllowRowReordering(v.toBool());
        else if (n == QLatin1String("hasverticalscrollbar"))
            l->setVerticalScrollBarPolicy(v.toBool() ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        else if (n == QLatin1String("hashorizontalscrollbar"))
            l->setHorizontalScrollBarPolicy(v.toBool() ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        else if (n == QLatin1String("hasborder"))
            l->setFrameShape(v.toBool() ? QFrame::StyledPanel : QFrame::NoFrame);
        return;
    }
    // A character limit of 0 or less is ignored, so the field keeps the limit it has.
    if (auto *e = qobject_cast<QLineEdit *>(w)) {
        if (n == QLatin1String("password"))
            e->setEchoMode(v.toBool() ? QLineEdit::Password : QLineEdit::Normal);
        else if (n == QLatin1String("readonly"))
            e->setReadOnly(v.toBool());
        else if (n == QLatin1String("textalignment") || n == QLatin1String("textalign"))
            e->setAlignment(alignmentOf(v.toLongLong()));
        else if (n == QLatin1String("maximumcharactersallowed") && v.toLongLong() > 0)
            e->setMaxLength(int(v.toLongLong()));
        else if (n == QLatin1String("validationmask") && !v.toString().isEmpty()) {
            // "#" is an optional digit: the field takes at most that many digits and nothing else.
            const QString mask = v.toString();
            // Only a mask made wholly of "#" is used: "###" limits the field to 3 characters and
            // the pattern to 0 to 3 digits. A mask with any other character has no effect.
            if (mask.count(QLatin1Char('#')) == mask.size()) {
                e->setMaxLength(int(mask.size()));
                e->setValidator(new QRegularExpressionValidator(
                    QRegularExpression(QStringLiteral("\\d{0,%1}").arg(mask.size())), e));
            }
        }
        return;
    }
    // allowtabs is turned round: where tabs may be typed, the Tab key must not move the focus.
    if (auto *a = qobject_cast<QTextEdit *>(w)) {
        if (n == QLatin1String("readonly"))
            a->setReadOnly(v.toBool());
        else if (n == QLatin1String("hasverticalscrollbar"))
            a->setVerticalScrollBarPolicy(v.toBool() ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        else if (n == QLatin1String("hashorizontalscrollbar"))
            a->setHorizontalScrollBarPolicy(v.toBool() ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        else if (n == QLatin1String("allowtabs"))
            a->setTabChangesFocus(!v.toBool());
        else if (n == QLatin1String("hasborder"))
            a->setFrameShape(v.toBool() ? QFrame::StyledPanel : QFrame::NoFrame);
        return;
    }
    if (auto *l = qobject_cast<QLabel *>(w)) {
        if (n == QLatin1String("textalignment") || n == QLatin1String("textalign"))
            l->setAlignment(alignmentOf(v.toLongLong()));
        else if (n == QLatin1String("selectable"))
            l->setTextInteractionFlags(v.toBool() ? Qt::TextSelectableByMouse : Qt::NoTextInteraction);
        return;
    }
    if (auto *b = qobject_cast<QToolButton *>(w)) {
        // The menu is created empty and only once, so applying the style again keeps the entries
        // it has by then. With InstantPopup, pressing the button opens the menu at once.
        if (n == QLatin1String("menustyle") && v.toLongLong() == 1) {
            if (!b->menu())
                b->setMenu(new QMenu(b));
            b->setPopupMode(QToolButton::InstantPopup);
        }
        return;
    }
    // Other stored properties have no effect on this platform.
}

// Puts a control on its parent and gives it the recorded rectangle and visibility. Objects that
// are not widgets, and toolbars, stay where allocate() put them.
void WindowBuilder::place(QObject *object)
{
    auto *w = qobject_cast<QWidget *>(object);
    Record &rec = m_records[object];
    if (!w || qobject_cast<QToolBar *>(w))
        return;
    QWidget *parent = m_content;
    // Only a tab panel or page panel changes the parent; with any other the control stays directly
    // on the content.
    if (!rec.parentName.isEmpty()) {
        QObject *p = control(rec.parentName);
        if (auto *t = qobject_cast<TabPanel *>(p))
            parent = t->page(int(rec.page));
        else if (auto *pp = qobject_cast<PagePanel *>(p)) {
            parent = pp->page(int(rec.page));
            // Such a control keeps its place on the page, so contentResized() leaves it alone even
            // when its own locks are set.
            rec.onPagePanel = true;
        }
        // Pages count from 1, so page 0 or one past the last gives null and stops the build here.
        if (!parent)
            throw NilObjectException(QStringLiteral("No page %1 of %2").arg(rec.page).arg(rec.parentName));
    }
    if (w->parentWidget() != parent)
        w->setParent(parent);
    // Must follow the change of parent: setWindowRect() takes its offset from the parent the
    // widget has now.
    if (rec.hasRect)
        setWindowRect(w, rec.rect);
    w->setVisible(rec.visible);
    // From now on applyProperty() changes position and visibility on the widget directly.
    rec.placed = true;
}

// Gives a widget's rectangle in the coordinates of the content, whatever page it is on. With a
// page at (10, 40) in the content, a control at (5, 6) on it is at (15, 46). The parent must be
// the content or lie inside it, as mapTo() requires.
QRect WindowBuilder::windowRect(const QWidget *widget) const
{
    const QWidget *parent = widget->parentWidget();
    const QPoint offset = parent && parent != m_content ? parent->mapTo(m_content, QPoint(0, 0)) : QPoint(0, 0);
    return widget->geometry().translated(offset);
}

// The reverse of windowRect(): (15, 46) in the content becomes (5, 6) on a page at (10, 40).
void WindowBuilder::setWindowRect(QWidget *widget, const QRect &rect) const
{
    const QWidget *parent = widget->parentWidget();
    const QPoint offset = parent && parent != m_content ? parent->mapTo(m_content, QPoint(0, 0)) : QPoint(0, 0);
    widget->setGeometry(rect.translated(-offset));
}

// Chains the controls of each parent in the order of their tab indexes. Indexes are compared only
// among controls with the same parent, so each page can number its own from 0.
void WindowBuilder::finish()
{
    QHash<QWidget *, QList<QPair<int, QWidget *>>> byParent;
    for (const QString &name : m_order) {
        auto *w = qobject_cast<QWidget *>(control(name));
        // For an object that is no widget w is null; value() then gives a default record without
        // adding one, and the test below drops it.
        const int tab = m_records.value(w).tabIndex;
        if (w && tab >= 0 && w->focusPolicy() != Qt::NoFocus)
            byParent[w->parentWidget()].append({tab, w});
    }
    for (auto &group : byParent) {
        // The stable sort keeps equal indexes in creation order: 2, 0, 2 becomes 0, 2, 2 with the
        // first-made 2 ahead.
        std::stable_sort(group.begin(), group.end(), [](auto &a, auto &b) { return a.first < b.first; });
        // Links neighbours pairwise, so A, B, C gives A to B, then B to C; a group of one sets
        // nothing.
        for (int i = 1; i < group.size(); ++i)
            QWidget::setTabOrder(group[i - 1].second, group[i].second);
    }
}

// Moves or stretches controls by the change in size. When the content gets 50 wider, a control
// locked left and right widens by 50, one locked only right moves by 50, and one without a right
// lock stays. The change is added to the present geometry, so each resize must be passed exactly
// once, with no gap between the sizes.
void WindowBuilder::contentResized(const QSize &before, const QSize &after)
{
    const int dx = after.width() - before.width();
    const int dy = after.height() - before.height();
    if (dx == 0 && dy == 0)
        return;
    for (const QString &name : m_order) {
        auto *w = qobject_cast<QWidget *>(control(name));
        if (!w || qobject_cast<QToolBar *>(w))
            continue;
        const Record &rec = m_records.value(w);
        if (rec.onPagePanel)
            continue; // moves with its panel
        // Parent coordinates are enough here, as only differences are added.
        QRect g = w->geometry();
        const Anchors &a = rec.anchors;
        if (a.left && a.right)
            g.setWidth(g.width() + dx);
        else if (a.right)
            g.translate(dx, 0);
        if (a.top && a.bottom)
            g.setHeight(g.height() + dy);
        else if (a.bottom)
            g.translate(0, dy);
        w->setGeometry(g);
    }
}

// Sets the colour for active and inactive windows but not for the Disabled group, so a disabled
// control keeps its usual look.
void WindowBuilder::setLiveColor(QWidget *widget, QPalette::ColorRole role, const QColor &colour)
{
    QPalette pal = widget->palette();
    pal.setColor(QPalette::Active, role, colour);
    pal.setColor(QPalette::Inactive, role, colour);
    widget->setPalette(pal);
}

// The name is looked up at every call. An unknown one gives an invalid QVariant, which callers
// read as false, that is, not handled.
QVariant WindowBuilder::call(const QString &handler, QObject *object, const QVariantList &args)
{
    const Handler h = m_handlers.value(handler);
    return h ? h(object, args) : QVariant();
}

// Connects one event of a control to a named handler. An unknown handler name throws at once,
// rather than when the event first comes.
void WindowBuilder::bind(QObject *object, const QString &event, const QString &handler)
{
    if (!m_handlers.contains(handler))
        throw NilObjectException(QStringLiteral("No handler ") + handler);
    QPointer<QObject> guard(object);
    // The closure holds the builder's address, so the builder must live for as long as its
    // controls can raise events. The object is held as a plain pointer, since the callbacks are
    // stored in or connected to that same object.
    auto raise = [this, handler, object](const QVariantList &args) { return call(handler, object, args); };

    if (event == QLatin1String("Open")) {
        // Held back until runOpenHandlers(), so the handler does not run while its control is
        // still being created.
        m_openQueue.append({guard, handler});
        return;
    }
    // A list box takes its events through callback members, one for each, so binding an event
    // again replaces the earlier handler. Its block ends in a return or a throw, so the general
    // branches further down, such as KeyDown, do not apply to it.
    if (auto *l = qobject_cast<ListBox *>(object)) {
        if (event == QLatin1String("CellTextPaint"))
            l->onCellTextPaint = [raise](ListBox *, QPainter &g, int r, int c, const QRect &cell) {
                // The painter travels as a void pointer, which HandlerArgs::from() turns back into
                // a reference; it may be used only during this call.
                return raise({QVariant::fromValue(static_cast<void *>(&g)), r, c, cell}).toBool();
            };
        else if (event == QLatin1String("CellBackgroundPaint"))
            l->onCellBackgroundPaint = [raise](ListBox *, QPainter &g, int r, int c, const QRect &cell) {
                return raise({QVariant::fromValue(static_cast<void *>(&g)), r, c, cell}).toBool();
            };
        else if (event == QLatin1String("CellClick"))
            l->onCellClick = [raise](ListBox *, int r, int c, int x, int y) { return raise({r, c, x, y}).toBool(); };
        else if (event == QLatin1String("CellAction"))
            l->onCellAction = [raise](ListBox *, int r, int c) { raise({r, c}); };
        else if (event == QLatin1String("CellGotFocus"))
            l->onCellGotFocus = [raise](ListBox *, int r, int c) { raise({r, c}); };
        else if (event == QLatin1String("CellTextChange"))
            l->onCellTextChange = [raise](ListBox *, int r, int c) { raise({r, c}); };
        else if (event == QLatin1String("CellKeyDown"))
            l->onCellKeyDown = [raise](ListBox *, int r, int c, const QString &k) { return raise({r, c, k}).toBool(); };
        else if (event == QLatin1String("MouseDown"))
            l->onMouseDown = [raise](ListBox *, int x, int y) { return raise({x, y}).toBool(); };
        else if (event == QLatin1String("MouseDrag"))
            l->onMouseDrag = [raise](ListBox *, int x, int y) { raise({x, y}); };
        else if (event == QLatin1String("MouseMove"))
            l->onMouseMove = [raise](ListBox *, int x, int y) { raise({x, y}); };
        else if (event == QLatin1String("MouseUp"))
            l->onMouseUp = [raise](ListBox *, int x, int y) { raise({x, y}); };
        else if (event == QLatin1String("MouseExit"))
            l->onMouseExit = [raise](ListBox *) { raise({}); };
        else if (event == QLatin1String("Change"))
            l->onChange = [raise](ListBox *) { raise({}); };
        else if (event == QLatin1String("CompareRows"))
            l->onCompareRows = [raise](ListBox *, int a, int b, int c, int &result) {
                // This handler has to answer two things, so it returns a list: [true, -1] sets
                // result to -1 and reports the rows as compared. Anything else, such as an empty
                // answer, leaves result untouched.
                const QVariantList r = raise({a, b, c}).toList(); // [handled, result]
                if (r.size() == 2 && r[0].toBool()) {
                    result = r[1].toInt();
                    return true;
                }
                return false;
            };
        else if (event == QLatin1String("ConstructContextualMenu"))
            l->onConstructContextualMenu = [raise](ListBox *, QMenu *m, int x, int y) {
                // Passed as a QObject pointer because HandlerArgs::from() reads that type and
                // casts it to the class the method asks for.
                return raise({QVariant::fromValue(static_cast<QObject *>(m)), x, y}).toBool();
            };
        else if (event == QLatin1String("ContextualMenuAction"))
            l->onContextualMenuAction = [raise](ListBox *, QAction *a) {
                return raise({QVariant::fromValue(static_cast<QObject *>(a))}).toBool();
            };
        else if (event == QLatin1String("DropObject"))
            l->setAcceptDrops(true);
        else
            throw TypeMismatchException(QStringLiteral("Listbox has no event ") + event);
        return;
    }
    // Both signals also come when code changes the selection. The control itself is the context of
    // each connection, so the connection ends with it.
    if (event == QLatin1String("Change")) {
        if (auto *t = qobject_cast<TabPanel *>(object))
            QObject::connect(t, &TabPanel::changed, t, [raise](int) { raise({}); });
        else if (auto *p = qobject_cast<PopupMenu *>(object))
            QObject::connect(p, &QComboBox::currentIndexChanged, p, [raise](int) { raise({}); });
        return;
    }
    if (event == QLatin1String("Action")) {
        // The check box is tested before the general button because it is one too. Its toggled
        // signal also comes when code changes the state, whereas clicked does not come from
        // setChecked().
        if (auto *c = qobject_cast<QCheckBox *>(object))
            QObject::connect(c, &QCheckBox::toggled, c, [raise](bool) { raise({}); });
        else if (auto *b = qobject_cast<QAbstractButton *>(object))
            QObject::connect(b, &QAbstractButton::clicked, b, [raise] { raise({}); });
        else if (auto *t = qobject_cast<WindowTimer *>(object))
            QObject::connect(t, &QTimer::timeout, t, [raise] { raise({}); });
        else if (auto *tb = qobject_cast<Toolbar_Main *>(object))
            QObject::connect(tb, &Toolbar_Main::ItemPressed, tb, [raise](ToolItem *item) {
                raise({QVariant::fromValue(static_cast<QObject *>(item))});
            });
        return;
    }
    // textChanged is raised by typing and by code alike, so a handler that sets the text of its
    // own control is entered again if the text differs.
    if (event == QLatin1String("TextChange")) {
        if (auto *e = qobject_cast<QLineEdit *>(object))
            QObject::connect(e, &QLineEdit::textChanged, e, [raise](const QString &) { raise({}); });
        else if (auto *a = qobject_cast<QTextEdit *>(object))
            QObject::connect(a, &QTextEdit::textChanged, a, [raise] { raise({}); });
        return;
    }
    // The next four events go through the control's filter, which holds one handler for each; a
    // second binding replaces the first.
    if (event == QLatin1String("KeyDown")) {
        filterOf(object)->keyDown = raise;
        return;
    }
    if (event == QLatin1String("GotFocus")) {
        filterOf(object)->gotFocus = raise;
        return;
    }
    if (event == QLatin1String("LostFocus")) {
        filterOf(object)->lostFocus = raise;
        return;
    }
    if (event == QLatin1String("MouseDown")) {
        filterOf(object)->mouseDown = raise;
        return;
    }
    // Reached only by events that none of the general names above has taken. The name is checked
    // against the channel's own list, so a misspelt one throws here.
    if (auto *channel = qobject_cast<WindowEventChannel *>(object)) {
        if (!WindowEventChannel::eventNames().contains(event))
            throw TypeMismatchException(QStringLiteral("cInterfaceHandler has no event ") + event);
        channel->bind(event, raise);
        return;
    }
    if (event == QLatin1String("DropDownMenuAction")) {
        if (auto *tb = qobject_cast<Toolbar_Main *>(object)) {
            QObject::connect(tb, &Toolbar_Main::MenuChosen, tb, [raise](ToolItem *item, QAction *entry) {
                raise({QVariant::fromValue(static_cast<QObject *>(item)), QVariant::fromValue(static_cast<QObject *>(entry))});
            });
            return;
        }
    }
    // Reached when no branch took the event, so a wrong name in a design shows up while the window
    // is built.
    throw TypeMismatchException(QStringLiteral("%1 has no event %2").arg(object->objectName(), event));
}

// Runs the queued Open handlers once each, in the order in which they were bound.
void WindowBuilder::runOpenHandlers()
{
    // The queue is copied and emptied first, since a handler may create controls and so append to
    // it; what is added then waits for the next call.
    const auto queue = m_openQueue;
    m_openQueue.clear();
    // The guarded pointer is null if the control has been deleted since it was queued, for
    // instance by an earlier handler, and its entry is then skipped.
    for (const auto &[object, handler] : queue)
        if (object)
            call(handler, object, {});
}
