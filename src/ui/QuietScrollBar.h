#pragma once

#include <QRect>
#include <QScrollBar>

// A scroll bar that repaints only what a change of its range or value moved. The range and value of a
// list or a log that grows move at every update of the window, while the slider mostly stays on the
// same pixels, and a scroll bar painted whole is costly (its length is filled line by line). Changes
// made while it is held are looked at when it is released, so a range widened and narrowed again
// costs nothing.
class QuietScrollBar : public QScrollBar {
    Q_OBJECT
public:
    explicit QuietScrollBar(Qt::Orientation orientation, QWidget *parent = nullptr);

    void hold();
    void release();

protected:
    void sliderChange(SliderChange change) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // What the bar draws that a change of range or value can alter.
    struct Look {
        QRect slider;
        QRect subLine;
        QRect addLine;
        bool empty = false;
        bool atMinimum = false;
        bool atMaximum = false;
    };
    Look look() const;

    Look m_painted;
    bool m_hasPainted = false;
    bool m_held = false;
    bool m_changedWhileHeld = false;
};
