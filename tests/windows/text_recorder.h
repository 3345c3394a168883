#pragma once

#include <QFont>
#include <QPaintDevice>
#include <QPointF>
#include <QString>
#include <QVector>

#include <memory>

// A paint device that keeps the texts painted on it, with their baseline
// origin and font: what a window draws, read back as drawn.
class TextRecorder : public QPaintDevice {
public:
    struct Text {
        QString text;
        QPointF origin;
        QFont font;
    };

    explicit TextRecorder(QSize size);
    ~TextRecorder() override;

    QPaintEngine* paintEngine() const override;
    const QVector<Text>& Texts() const { return texts; }

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    class Engine;
    QSize size;
    QVector<Text> texts;
    std::unique_ptr<Engine> engine;
};
