#pragma once

#include <QWidget>

class QTimer;

// The progress wheel: an indeterminate spinner that turns while it is visible.
class ProgressWheel : public QWidget {
public:
    explicit ProgressWheel(QWidget *parent = nullptr);
    bool isTurning() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QTimer *m_timer;
    int m_step = 0;
};
