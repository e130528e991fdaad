/*
 * Places a web page view above a fixed strip with the icon, name, version and Close, and loads the
 * page when the window becomes active. The address comes from the subclass through pageAddress(),
 * asked anew for each load. The view answers with documentComplete, which hides the wheel; a later
 * load does not show it again.
 */
#include "dialogs/PageWindow.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>

#include "dialogs/AppIconCanvas.h"
#include "dialogs/AppServices.h"
#include "dialogs/WebPageView.h"
#include "text/CatalogKeys.h"
#include "ui/ProgressWheel.h"

namespace {
constexpr int kStripHeight = 57;
}

PageWindow::PageWindow(const QString &title)
    : QDialog(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                           Qt::WindowCloseButtonHint)
{
    // Qt deletes the window once it is closed, so it must be created with new and not used after
    // that.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(900, 500);
    setMinimumSize(600, 300);

    m_viewer = new WebPageView(this);
    m_viewer->setObjectName(QStringLiteral("HTML_Viewer"));
    // The signal also comes after a failed load, so the wheel goes then too.
    connect(m_viewer, &WebPageView::documentComplete, this, [this] { HTML_Viewer_DocumentComplete(); });

    m_close = new QPushButton(kStandardButtons::kCloseBtn(), this);
    m_close->setObjectName(QStringLiteral("PB_Close"));
    m_close->setDefault(true);
    connect(m_close, &QPushButton::clicked, this, [this] { PB_Close_Action(); });

    m_wheel = new ProgressWheel(this);
    m_wheel->setObjectName(QStringLiteral("Progress_Wheel"));

    m_canvas = new AppIconCanvas(this);
    m_canvas->setObjectName(QStringLiteral("Canvas1"));

    m_name = new QLabel(QStringLiteral("Quorvane"), this);
    m_name->setObjectName(QStringLiteral("StaticText7"));
    m_name->setTextFormat(Qt::PlainText);
    QFont bold = m_name->font();
    bold.setBold(true);
    m_name->setFont(bold);
    m_name->setStyleSheet(QStringLiteral("color: #4F4F4F"));

    m_version = new QLabel(QStringLiteral("-"), this);
    m_version->setObjectName(QStringLiteral("StaticText4"));
    m_version->setTextFormat(Qt::PlainText);
    QFont small = m_version->font();
    small.setPointSize(10);
    m_version->setFont(small);
    m_version->setStyleSheet(QStringLiteral("color: #2D5382"));
    StaticText4_Open();

    setWindowTitle(title);
}

void PageWindow::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    const int w = width();
    const int h = height();
    // Everything is placed from the current size: at 900 by 500 the page is 443 high and Close
    // sits at 780, 460.
    m_viewer->setGeometry(0, 0, w, h - kStripHeight);
    m_close->setGeometry(w - 120, h - 40, 100, 20);
    m_wheel->setGeometry(w - 148, h - 37, 16, 16);
    m_canvas->setGeometry(9, h - 44, 32, 32);
    m_name->setGeometry(50, h - 46, 420, 20);
    m_version->setGeometry(50, h - 28, 420, 20);
}

void PageWindow::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // ActivationChange is sent on losing activation as well; the second test limits the load to
    // gaining it.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        Event_Activate();
}

void PageWindow::Event_Activate()
{
    // A load still running is aborted by the new one and sends no documentComplete, so the wheel
    // waits for the latest.
    m_viewer->load(pageAddress());
}

void PageWindow::HTML_Viewer_DocumentComplete()
{
    m_wheel->setVisible(false);
}

void PageWindow::PB_Close_Action()
{
    close();
}

void PageWindow::StaticText4_Open()
{
    m_version->setText(AppVersionLine());
}
