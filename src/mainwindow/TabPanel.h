#pragma once

#include <QVector>
#include <QWidget>

class QTabBar;

// A tab panel: a row of tabs over pages that all cover the panel, so that a control on a page keeps
// the coordinates it has in the panel. Value is the selected tab, from 0; Change follows every change
// of it, by the user or by code.
class TabPanel : public QWidget {
    Q_OBJECT

public:
    explicit TabPanel(QWidget *parent = nullptr);

    // The tab captions, one per CR LF separated line; one page per tab.
    void setTabDefinition(const QString &definition);
    int tabCount() const;
    QString tabCaption(int index) const;
    // Page n, counted from 1 as controls name it.
    QWidget *page(int n) const;
    int value() const;
    void setValue(int index);

signals:
    void changed(int index);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void showPage(int index);
    QTabBar *m_bar;
    QVector<QWidget *> m_pages;
};
