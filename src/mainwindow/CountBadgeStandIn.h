#pragma once

#include <QWidget>

// Count badge until the toolkit's lands: a rounded badge with a count text. Colours 0 mean unset: the
// badge then paints &h3E3E3E with white text.
class CountBadgeStandIn : public QWidget {
    Q_OBJECT

public:
    explicit CountBadgeStandIn(QWidget *parent = nullptr);

    quint32 BackColor() const { return m_back; }
    void setBackColor(quint32 rgb);
    quint32 TextColor() const { return m_text; }
    void setTextColor(quint32 rgb);
    QString FormattedCount() const { return m_count; }
    void setFormattedCount(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    quint32 m_back = 0;
    quint32 m_text = 0;
    QString m_count;
};
