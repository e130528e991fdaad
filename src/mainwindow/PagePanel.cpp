/*
 * Keeps child widgets stacked over the whole panel and shows the one whose index, counted from 0,
 * is selected; a higher count adds pages and a lower one removes none.
 */
#include "mainwindow/PagePanel.h"

PagePanel::PagePanel(QWidget *parent) : QWidget(parent)
{
    setPanelCount(1);
}

void PagePanel::setPanelCount(int count)
{
    while (m_pages.size() < count) {
        auto *p = new QWidget(this);
        p->setGeometry(rect());
        m_pages.append(p);
    }
    // Hides the new pages too, unless one has the selected index.
    setSelectedPanelIndex(m_selected);
}

QWidget *PagePanel::page(int n) const
{
    return n >= 1 && n <= m_pages.size() ? m_pages[n - 1] : nullptr;
}

void PagePanel::setSelectedPanelIndex(int index)
{
    m_selected = index;
    for (int i = 0; i < m_pages.size(); ++i)
        m_pages[i]->setVisible(i == index);
}

void PagePanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    for (QWidget *p : m_pages)
        p->setGeometry(rect());
}
