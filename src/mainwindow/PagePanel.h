#pragma once

#include <QVector>
#include <QWidget>

// A panel of stacked pages that cover it; only the selected page shows. Controls on a page keep the
// coordinates they have in the panel and move with it.
class PagePanel : public QWidget {
    Q_OBJECT

public:
    explicit PagePanel(QWidget *parent = nullptr);

    int panelCount() const { return int(m_pages.size()); }
    void setPanelCount(int count);
    // Page n, counted from 1 as controls name it.
    QWidget *page(int n) const;
    int selectedPanelIndex() const { return m_selected; }
    void setSelectedPanelIndex(int index);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QVector<QWidget *> m_pages;
    int m_selected = 0;
};
