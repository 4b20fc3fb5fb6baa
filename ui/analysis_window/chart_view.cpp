/*
 * Adds zoom by wheel and keyboard to a chart view, on top of the rectangle rubber band that
 * QChartView provides for drawing a zoom frame and stepping back with the right button. The wheel
 * and the keys all zoom through zoomAbout, which keeps the chosen point in place on screen.
 */
#include "chart_view.h"

#include <QKeyEvent>
#include <QWheelEvent>

namespace {

constexpr qreal kZoomStep = 1.25;
constexpr qreal kScrollStep = 20.0;

} // namespace

ChartView::ChartView(QWidget* parent) : QChartView(parent) {
    setRubberBand(QChartView::RectangleRubberBand);
    setFocusPolicy(Qt::StrongFocus);
    setToolTip(QStringLiteral("Колесо мыши или рамка левой кнопкой — увеличить, правая кнопка — "
                              "назад, 0 — весь график"));
}

// Shrinks the plot area about the point so that the point keeps its place. With an area 400 wide
// starting at 0, a point at 100 and a factor of 1.25, the new rectangle runs from 20 to 340, and
// 100 still sits a quarter of the way across. A point outside the plot zooms about the plot's
// centre.
void ChartView::zoomAbout(QPointF at, qreal factor) {
    const QRectF area = chart()->plotArea();
    const QPointF centre = area.contains(at) ? at : area.center();
    const qreal shrink = 1.0 / factor;
    chart()->zoomIn(QRectF(centre.x() - (centre.x() - area.left()) * shrink,
                           centre.y() - (centre.y() - area.top()) * shrink, area.width() * shrink,
                           area.height() * shrink));
}

void ChartView::resetZoom() {
    chart()->zoomReset();
}

// A purely horizontal wheel turn has no vertical delta and goes to the base class. The pointer is
// mapped from view to scene to chart coordinates, the ones plotArea uses.
void ChartView::wheelEvent(QWheelEvent* event) {
    const int delta = event->angleDelta().y();
    if (delta == 0)
        return QChartView::wheelEvent(event);
    zoomAbout(chart()->mapFromScene(mapToScene(event->position().toPoint())),
              delta > 0 ? kZoomStep : 1.0 / kZoomStep);
    event->accept();
}

void ChartView::keyPressEvent(QKeyEvent* event) {
    const QPointF centre = chart()->plotArea().center();
    switch (event->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        return zoomAbout(centre, kZoomStep);
    case Qt::Key_Minus:
        return zoomAbout(centre, 1.0 / kZoomStep);
    case Qt::Key_0:
    case Qt::Key_Home:
        return resetZoom();
    case Qt::Key_Left:
        return chart()->scroll(-kScrollStep, 0);
    case Qt::Key_Right:
        return chart()->scroll(kScrollStep, 0);
    case Qt::Key_Up:
        return chart()->scroll(0, kScrollStep);
    case Qt::Key_Down:
        return chart()->scroll(0, -kScrollStep);
    default:
        QChartView::keyPressEvent(event);
    }
}
