// The view of a page's chart, which zooms into the detail of a long range: the wheel zooms about
// the pointer, a rectangle drawn with the left button zooms into it, the right button steps back;
// from the keyboard + and − zoom, the arrows move, and 0 shows the whole chart again.
#pragma once

#include <QChartView>

class ChartView : public QChartView {
    Q_OBJECT
public:
    explicit ChartView(QWidget* parent = nullptr);

    // Zooms by the factor about the point of the view (above 1 zooms in).
    void zoomAbout(QPointF at, qreal factor);
    // The whole chart again.
    void resetZoom();

protected:
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};
