#pragma once

#include <QWidget>

// The application icon canvas of the about box, the page windows and the review form: the icon the
// application loaded, else the default one, stretched over the whole canvas.
class AppIconCanvas : public QWidget {
public:
    explicit AppIconCanvas(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

class QPainter;
// Draws the icon into the painter's whole width x height (Canvas1_Paint).
void Canvas1_Paint(QPainter &painter, int width, int height, qreal devicePixelRatio);
