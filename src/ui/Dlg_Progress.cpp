#include "ui/Dlg_Progress.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <algorithm>
#include <cmath>

#include "text/CatalogKeys.h"
#include "ui/Alerts.h"
#include "ui/AppLink.h"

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

class Dlg_Progress *Dlg_Progress::ofOwnWork()
{
    auto *window = new class Dlg_Progress;
    window->m_ownWork = true;
    // Below the lowest one shown, so that each work's progress and Cancel can be told apart.
    const class Dlg_Progress *lowest = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *other = dynamic_cast<const class Dlg_Progress *>(w);
            other && other != window && other->m_ownWork && other->isVisible()
            && (!lowest || other->frameGeometry().bottom() > lowest->frameGeometry().bottom()))
            lowest = other;
    if (lowest)
        window->move(lowest->frameGeometry().left(), lowest->frameGeometry().bottom() + 1);
    window->show();
    return window;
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
