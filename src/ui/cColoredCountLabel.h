#pragma once

#include <QRgb>
#include <QString>
#include <QWidget>

// A count drawn in bold on a rounded, coloured plate. A colour of 0 means unset: the plate is then
// painted dark grey (3E3E3E) and the text white, and the substitution is kept. The plate widens to the
// right, within the control that holds it, when a count would not fit on it, and the count is drawn
// smaller when that is not room enough.
class cColoredCountLabel : public QWidget {
    Q_OBJECT
    Q_PROPERTY(uint BackColor READ BackColor WRITE setBackColor)
    Q_PROPERTY(uint TextColor READ TextColor WRITE setTextColor)
    Q_PROPERTY(QString FormattedCount READ FormattedCount WRITE setFormattedCount)

public:
    explicit cColoredCountLabel(QWidget *parent = nullptr);

    // Colours as 0xRRGGBB.
    QRgb BackColor() const { return cBackColor; }
    void setBackColor(QRgb colour);
    QRgb TextColor() const { return cTextColor; }
    void setTextColor(QRgb colour);
    QString FormattedCount() const { return cCountStr; }
    void setFormattedCount(const QString &text);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void fitCount();

    int m_designWidth = -1;
    int m_fittedWidth = -1;
    QRgb cBackColor = 0;
    QString cCountStr = QStringLiteral("0");
    const QRgb cDefaultBackColor = 0x3E3E3E;
    QRgb cTextColor = 0;
    const QRgb cDefaultTextColor = 0xFFFFFF;
};
