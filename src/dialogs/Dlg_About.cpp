/*
 * Shows a single about box and runs its small tools menu. The accessor makes the box on the first
 * call and hands the same one back until it closes. The constructor lays out controls at fixed
 * places, then fills in version and notice and binds the Close command to this window. A press on
 * the tools canvas opens the menu, and the chosen caption is passed on as text to the matching
 * command. Closing clears the shared pointer, so the next call makes a new box.
 */
#include "dialogs/Dlg_About.h"

#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QRegularExpression>

#include "dialogs/AppIconCanvas.h"
#include "dialogs/AppServices.h"
#include "dialogs/Dlg_LicenseAgreement.h"
#include "text/CatalogKeys.h"
#include "ui/Alerts.h"
#include "ui/Menu.h"
#include "ui/MenuItem.h"
#include "ui/Pictures.h"

namespace {

// Goes null by itself when the box is destroyed, so it does not dangle.
QPointer<class Dlg_About> g_about;

// A canvas that paints with a function of the widget.
class PaintCanvas : public QWidget {
public:
    PaintCanvas(QWidget *parent, std::function<void(QWidget *, QPainter &)> paint)
        : QWidget(parent), m_paint(std::move(paint))
    {
        setAttribute(Qt::WA_TranslucentBackground);
        setFocusPolicy(Qt::NoFocus);
    }
    // Runs on a press of any mouse button; while it is empty, the press is still accepted and does
    // not go on to the parent.
    std::function<void()> mouseDown;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        m_paint(this, p);
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        if (mouseDown)
            mouseDown();
        event->accept();
    }

private:
    std::function<void(QWidget *, QPainter &)> m_paint;
};

// A pointSize of 0 keeps the font's own size. The text is plain, so markup characters in it show
// as they are. The parent owns the label.
QLabel *label(QWidget *parent, const char *name, const QRect &geometry, const QString &text, int pointSize, bool bold,
              const char *colour)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setTextFormat(Qt::PlainText);
    l->setGeometry(geometry);
    l->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    QFont f = l->font();
    if (pointSize > 0)
        f.setPointSize(pointSize);
    f.setBold(bold);
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("color: %1").arg(QLatin1String(colour)));
    l->setFocusPolicy(Qt::NoFocus);
    return l;
}

QFrame *separator(QWidget *parent, const char *name, const QRect &geometry)
{
    auto *line = new QFrame(parent);
    line->setObjectName(QLatin1String(name));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(geometry);
    return line;
}

// Judges by the window colour's lightness, from 0 to 255: 40 counts as dark, 128 as light.
bool darkAppearance(const QWidget *w)
{
    return w->palette().color(QPalette::Window).lightness() < 128;
}

} // namespace

class Dlg_About *Dlg_About()
{
    if (!g_about) {
        g_about = new class Dlg_About;
        g_about->show();
    }
    return g_about;
}

// Returned by reference so that a caller can assign it; while it is empty, the real menu is shown.
std::function<QString(QMenu *)> &Dlg_About::menuChooser()
{
    static std::function<QString(QMenu *)> chooser;
    return chooser;
}

Dlg_About::Dlg_About()
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                           Qt::WindowCloseButtonHint)
{
    setAttribute(Qt::WA_DeleteOnClose);
    // The geometries below are absolute, so the window keeps one size.
    setFixedSize(420, 233);

    m_version = label(this, "ST_Version", QRect(0, 106, 420, 20), QStringLiteral("-"), 10, false, "#2D5382");
    m_notice = label(this, "StaticText1", QRect(8, 171, 405, 20), Version::kAppCopyright(), 0, false, "#2D5382");
    // Sized from the label's own font: 10 points become 8.5.
    QFont small = m_notice->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    m_notice->setFont(small);
    m_notice->setWordWrap(true);
    m_name = label(this, "StaticText7", QRect(0, 81, 420, 25), QStringLiteral("Quorvane"), 18, true, "#4F4F4F");

    m_icon = new AppIconCanvas(this);
    m_icon->setObjectName(QStringLiteral("Canvas1"));
    m_icon->setGeometry(178, 16, 64, 64);

    auto *tools = new PaintCanvas(this, [](QWidget *, QPainter &p) {
        if (const Picture *backdrop = Btn_small_others())
            p.drawPixmap(QPoint(0, 0), backdrop->pixmap(p.device()->devicePixelRatioF()));
    });
    tools->setObjectName(QStringLiteral("CV_Tools"));
    tools->setGeometry(386, 11, 26, 18);
    tools->mouseDown = [this] { CV_Tools_MouseDown(); };
    m_tools = tools;

    // The appearance is read at each paint, so the logo follows a change of theme at the next
    // repaint.
    m_logo = new PaintCanvas(this, [](QWidget *w, QPainter &p) {
        // The logo is larger than its place: drawn whole, scaled down with its proportions kept and
        // centred, rather than cut off.
        const Picture *logo = darkAppearance(w) ? LogoTellisk_Inverted() : LogoTellisk();
        if (logo)
            logo->icon.paint(&p, QRect(QPoint(0, 0), w->size()), Qt::AlignCenter);
    });
    m_logo->setObjectName(QStringLiteral("Canvas4"));
    m_logo->setGeometry(165, 147, 90, 20);

    separator(this, "Separator1", QRect(8, 191, 405, 4));
    separator(this, "Separator2", QRect(8, 135, 405, 4));

    ST_Version_Open();
    StaticText1_Open();
    Menu().bindWindow(this, QStringLiteral("FileClose"), [this] { return _FileClose_Action(); });
    // The box has no menu bar: it carries the Close item itself, so that the item's shortcut reaches it.
    if (MenuItem *close = Menu().find(QStringLiteral("FileClose"))) {
        addAction(close);
        Menu().setWindowEnabler(this, [close] { close->setEnabled(true); });
    }
    setWindowTitle(QStringLiteral("Quorvane"));
}

void Dlg_About::ST_Version_Open()
{
    m_version->setText(AppVersionLine());
}

void Dlg_About::StaticText1_Open()
{
    QString notice = Version::kAppCopyright();
    // CR LF is tried before the single characters, so the pair becomes one dash: "A", CR LF, "B"
    // reads "A - B".
    notice.replace(QRegularExpression(QStringLiteral("\\r\\n|\\n|\\r")), QStringLiteral(" - "));
    m_notice->setText(notice);
}

bool Dlg_About::CV_Tools_MouseDown()
{
    QMenu menu(this);
    if (const Picture *p = Icon_Menu_License_Show())
        menu.addAction(p->icon, GenericStrings::kLicenseAgreement());
    else
        menu.addAction(GenericStrings::kLicenseAgreement());
    menu.addSeparator();
    if (const Picture *p = Icon_Menu_License_ResetPrefs())
        menu.addAction(p->icon, kStandardButtons::kRestoreFactorySettingsBtn());
    else
        menu.addAction(kStandardButtons::kRestoreFactorySettingsBtn());

    // Stays empty when the menu is dismissed, and then no command runs.
    QString chosen;
    if (menuChooser()) {
        chosen = menuChooser()(&menu);
    } else if (QAction *action = menu.exec(QCursor::pos())) {
        chosen = action->text();
    }
    if (!chosen.isEmpty())
        ToolsCommand(chosen);
    return false;
}

void Dlg_About::ToolsCommand(const QString &caption)
{
    // Commands are told apart by the translated captions that also built the menu, so both places
    // must use the same catalog texts.
    if (caption.compare(GenericStrings::kLicenseAgreement(), Qt::CaseInsensitive) == 0) {
        auto *licence = new Dlg_LicenseAgreement(GenericStrings::kLicenseAgreement(), QStringLiteral("6"));
        licence->show();
    } else if (caption.compare(kStandardButtons::kRestoreFactorySettingsBtn(), Qt::CaseInsensitive) == 0) {
        RestoreFactorySettings();
    }
}

void Dlg_About::RestoreFactorySettings()
{
    const qint64 answer = moToolbox::Interface_ShowAlert(
        1, GenericStrings::kWarning(),
        kGenericAlerts::kAlert_ResetPreferencesToFactoryDefault().replace(QLatin1String("%1"), QStringLiteral("Quorvane")),
        kGenericAlerts::kAlert_ResetPreferencesToFactoryDefaultComment(), kStandardButtons::kOkBtn(),
        kStandardButtons::kCancelBtn(), QString(), true, false, nullptr, true);
    // Only answer 1 goes on to the reset; any other leaves the settings as they are.
    if (answer != 1)
        return;
    if (const auto &restore = AppServices::get().restoreFactorySettings)
        restore();
}

bool Dlg_About::_FileClose_Action()
{
    ::Dlg_About()->close();
    return false;
}

void Dlg_About::closeEvent(QCloseEvent *event)
{
    // Deletion on close happens later, from the event loop, so the pointer is cleared now;
    // otherwise a call in between would return the closing box. The comparison leaves a newer
    // box's pointer alone.
    if (g_about == this)
        g_about = nullptr;
    QWidget::closeEvent(event);
}
