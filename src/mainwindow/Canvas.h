#pragma once

#include <QPixmap>
#include <QWidget>

// A drawing surface that shows its backdrop picture at its top-left corner, or, when the picture is
// larger than the surface, scaled down to fit it, centred.
class Canvas : public QWidget {
    Q_OBJECT

public:
    explicit Canvas(QWidget *parent = nullptr);

    QPixmap backdrop() const { return m_backdrop; }
    void setBackdrop(const QPixmap &picture);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_backdrop;
};
