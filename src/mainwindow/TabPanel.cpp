/*
 * Pairs a tab bar with pages that cover the whole panel, and shows the page whose index is the
 * bar's current one. The bar lies over the top edge of the pages, so it is raised whenever they
 * change.
 */
#include "mainwindow/TabPanel.h"

#include <QTabBar>

TabPanel::TabPanel(QWidget *parent) : QWidget(parent), m_bar(new QTabBar(this))
{
    m_bar->setExpanding(false);
    m_bar->setDrawBase(true);
    // The page is switched first, so a receiver of changed() finds the new one showing.
    connect(m_bar, &QTabBar::currentChanged, this, [this](int index) {
        showPage(index);
        emit changed(index);
    });
}

void TabPanel::setTabDefinition(const QString &definition)
{
    const QStringList captions = definition.split(QStringLiteral("\r\n"));
    // Rebuilding the tabs moves the current index; blocked, that raises no change, so showPage()
    // is called by hand below.
    const QSignalBlocker block(m_bar);
    while (m_bar->count() > 0)
        m_bar->removeTab(0);
    for (const QString &c : captions)
        m_bar->addTab(c);
    // Pages are only added: with fewer captions the surplus ones stay hidden.
    while (m_pages.size() < captions.size()) {
        auto *page = new QWidget(this);
        page->setGeometry(rect());
        m_pages.append(page);
    }
    m_bar->setGeometry(0, 0, width(), m_bar->sizeHint().height());
    m_bar->raise();
    showPage(m_bar->currentIndex());
}

int TabPanel::tabCount() const
{
    return m_bar->count();
}

QString TabPanel::tabCaption(int index) const
{
    return m_bar->tabText(index);
}

QWidget *TabPanel::page(int n) const
{
    return n >= 1 && n <= m_pages.size() ? m_pages[n - 1] : nullptr;
}

int TabPanel::value() const
{
    return m_bar->currentIndex();
}

void TabPanel::setValue(int index)
{
    m_bar->setCurrentIndex(index);
}

void TabPanel::showPage(int index)
{
    for (int i = 0; i < m_pages.size(); ++i)
        m_pages[i]->setVisible(i == index);
    m_bar->raise();
}

void TabPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    for (QWidget *p : m_pages)
        p->setGeometry(rect());
    m_bar->setGeometry(0, 0, width(), m_bar->sizeHint().height());
}
