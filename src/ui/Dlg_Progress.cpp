#include "ui/Dlg_Progress.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QWindow>
#include <utility>
#include <algorithm>
#include <cmath>

#include "text/CatalogKeys.h"
#include "ui/Alerts.h"
#include "ui/AppLink.h"
#include "ui/ProgressPlacement.h"

ProgressBarControl::ProgressBarControl(QWidget *parent) : QProgressBar(parent)
{
    setTextVisible(false);
    apply();
}

void ProgressBarControl::setValue(double value)
{
    m_value = value;
    apply();
}

void ProgressBarControl::setMaximum(int maximum)
{
    m_maximum = maximum;
    apply();
}

void ProgressBarControl::apply()
{
    if (m_maximum <= 0) {
        QProgressBar::setRange(0, 0);
        return;
    }
    QProgressBar::setRange(0, m_maximum);
    double shown = std::isfinite(m_value) ? m_value : 0.0;
    shown = std::clamp(shown, 0.0, double(m_maximum));
    QProgressBar::setValue(int(shown));
}

namespace {
QPointer<class Dlg_Progress> g_open;
}

class Dlg_Progress *Dlg_Progress()
{
    QPointer<class Dlg_Progress> &open = g_open;
    if (!open) {
        open = new class Dlg_Progress;
        open->show();
    }
    return open;
}

class Dlg_Progress *Dlg_Progress::ofOwnWork(QWidget *owner)
{
    auto *window = new class Dlg_Progress;
    window->m_ownWork = true;
    // Kept above its document window by the window manager (a transient dialog of it), yet with no
    // parent: neither modal nor hidden, closed or deleted with that window, as its work may outlive it.
    window->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint | Qt::WindowMinimizeButtonHint);
    window->m_owner = owner ? owner->window() : nullptr;
    QScreen *screen = owner && owner->screen() ? owner->screen() : QGuiApplication::primaryScreen();
    if (screen)
        window->setScreen(screen);
    // Each work's progress and Cancel can be told apart: none goes over another shown on that screen,
    // where that one is going: moved back inside, a window just put partly outside is about to be.
    const QRect available = screen ? screen->availableGeometry() : QRect();
    QList<QRect> shown;
    QMargins frame;
    bool frameKnown = false;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        auto *other = dynamic_cast<const class Dlg_Progress *>(w);
        if (!other || other == window || !other->m_ownWork || !other->isVisible() || other->screen() != screen)
            continue;
        const QRect at = other->frameGeometry();
        shown << QRect(ProgressPlacement::inside(at, available), at.size());
        if (!frameKnown) {
            const QRect outer = other->frameGeometry();
            const QRect inner = other->geometry();
            frame = QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                             outer.bottom() - inner.bottom());
            frameKnown = true;
        }
    }
    if (!frameKnown && owner && owner->isVisible()) {
        // The window manager's frame is as the owner's, before it has drawn this one's.
        const QRect outer = owner->frameGeometry();
        const QRect inner = owner->geometry();
        frame = QMargins(inner.left() - outer.left(), inner.top() - outer.top(), 0, 0);
        frame.setRight(frame.left());
        frame.setBottom(frame.left());
    }
    const QSize size = window->size().grownBy(frame);
    const QRect over = owner && owner->isVisible() ? owner->frameGeometry() : available;
    const QPoint first(over.center().x() - size.width() / 2, over.center().y() - size.height() / 2);
    window->move(ProgressPlacement::place(size, shown, available, first));
    window->show();
    return window;
}

void Dlg_Progress::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_ownWork)
        return;
    // Before the window is mapped, so the window manager places and stacks it as its owner's.
    if (QWindow *handle = windowHandle(); handle && m_owner && m_owner->windowHandle())
        handle->setTransientParent(m_owner->windowHandle());
    if (!std::exchange(m_screenFollowed, true) && windowHandle()) {
        connect(windowHandle(), &QWindow::screenChanged, this, [this](QScreen *screen) {
            followScreen(screen);
            keepInsideLater();
        });
        followScreen(windowHandle()->screen());
    }
    keepInsideLater();
}

void Dlg_Progress::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    if (m_ownWork && isVisible())
        keepInsideLater();
}

void Dlg_Progress::followScreen(QScreen *screen)
{
    disconnect(m_screenChange);
    if (screen)
        m_screenChange = connect(screen, &QScreen::availableGeometryChanged, this, [this] { keepInsideLater(); });
}

void Dlg_Progress::keepInsideLater()
{
    if (std::exchange(m_keepInsideDue, true))
        return;
    QTimer::singleShot(0, this, [this] {
        m_keepInsideDue = false;
        keepInside();
    });
}

void Dlg_Progress::keepInside()
{
    QScreen *on = screen();
    if (!isVisible() || !on)
        return;
    const QRect frame = frameGeometry();
    const QPoint to = ProgressPlacement::inside(frame, on->availableGeometry());
    if (to != frame.topLeft())
        move(to);
}

Dlg_Progress::Dlg_Progress()
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::CustomizeWindowHint | Qt::WindowMinimizeButtonHint)
{
    setAttribute(Qt::WA_DeleteOnClose);
    CreateControls();
    Event_Open();
}

void Dlg_Progress::CreateControls()
{
    setWindowTitle(GenericStrings::kProgress());
    setFixedSize(400, 64);

    m_bar = new ProgressBarControl(this);
    m_bar->setGeometry(16, 14, 364, 18);
    m_bar->setValue(0);
    m_bar->setMaximum(0);

    m_status = new QLabel(QStringLiteral(" "), this);
    m_status->setGeometry(16, 39, 364, 16);
    m_status->setTextFormat(Qt::PlainText);
    QFont small = font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    m_status->setFont(small);
    QPalette palette = m_status->palette();
    palette.setColor(QPalette::WindowText, QColor(0x4c, 0x4c, 0x4c));
    m_status->setPalette(palette);
    m_status->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    m_cancel = new QPushButton(kStandardButtons::kCancelBtn(), this);
    m_cancel->setGeometry(422, 13, 90, 20);
    m_cancel->setAutoDefault(false);
    m_cancel->setDefault(false);
    QObject::connect(m_cancel, &QPushButton::clicked, this, [this] { PB_Cancel_Action(); });
    // The window's cancel button: Esc presses it.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    QObject::connect(escape, &QShortcut::activated, m_cancel, &QPushButton::click);
}

void Dlg_Progress::Event_Open()
{
    moToolbox::Interface_SetButtonHeight(m_cancel);
    const auto &rtl = AppLink::get().statusRtl;
    if (rtl && rtl())
        m_status->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
}

void Dlg_Progress::closeEvent(QCloseEvent *event)
{
    // Closed by its frame (the window manager's close button, its close key), a work's window is its
    // Cancel, as Esc is; where it has none, it stays: it goes with its work, which nothing else shows.
    if (m_ownWork && event->spontaneous()) {
        event->ignore();
        // Pressed once this close is over: a work that ends at once closes its window then.
        if (m_cancel->isVisibleTo(this) && m_cancel->isEnabled())
            QMetaObject::invokeMethod(m_cancel, &QPushButton::click, Qt::QueuedConnection);
        return;
    }
    // Closed is gone: the next use of the accessor starts afresh, even before this one is deleted.
    if (g_open == this)
        g_open = nullptr;
    QWidget::closeEvent(event);
}

void Dlg_Progress::PB_Cancel_Action()
{
    m_cancelled = true;
}

void Dlg_Progress::UpdateStatus(const QString &text)
{
    m_status->setText(text);
    m_bar->setValue(m_bar->value() + 1);
    repaint();
}

void Dlg_Progress::UpdateStatus(const QString &text, qint64 total, qint64 done)
{
    m_status->setText(text);
    m_bar->setValue(double(done) / double(total) * 100.0);
    repaint();
}

void Dlg_Progress::ShowCancelButton(bool show)
{
    if (show) {
        m_cancel->setVisible(true);
        m_cancel->move(width() - m_cancel->width() - 20, m_bar->y() - 1);
        m_bar->resize(m_cancel->x() - m_bar->x() - 14, m_bar->height());
        m_bar->repaint();
    } else {
        m_cancel->setVisible(false);
        m_bar->resize(width() - 20, m_bar->height());
    }
}
