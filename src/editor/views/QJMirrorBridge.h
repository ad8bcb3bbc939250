#pragma once

#include <QObject>
#include <QString>

class QJLayoutMirror;

// The one object the preview's script reaches over the web channel: it hands
// each layout report to the mirror. Reports are page-made text: anything but a
// JSON object is logged and dropped.
class QJMirrorBridge : public QObject
{
    Q_OBJECT

public:
    QJMirrorBridge(QJLayoutMirror &mirror, QObject *parent);

public slots:
    void report(const QString &message);

signals:
    // A report arrived: its kind ("full" or "delta") and its size in UTF-16 units.
    void reported(const QString &kind, qsizetype size);

private:
    QJLayoutMirror &m_mirror;
};
