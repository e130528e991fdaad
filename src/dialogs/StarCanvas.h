#pragma once

#include <functional>

#include <QWidget>

// One star of the review form's rating row. It paints the picture its owner chooses for it and
// reports the mouse entering it and pressing it.
class StarCanvas : public QWidget {
public:
    enum class Look { Off, Blue, On };

    StarCanvas(int number, QWidget *parent);
    int number() const { return m_number; }

    std::function<Look(int number)> look;
    std::function<void(int number)> onMouseEnter;
    std::function<void(int number)> onMouseDown;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    int m_number;
};
