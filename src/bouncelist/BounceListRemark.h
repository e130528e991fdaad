#pragma once

#include <QObject>
#include <QTimer>

class BounceListModel;

// Marks the rows of a bounce list again after its bounce limit changed, in slices on the event loop,
// so a list of a million rows leaves the window responsive and can show its progress. A new start
// while one runs begins again from the first row with the new limit.
class BounceListRemark : public QObject {
    Q_OBJECT

public:
    explicit BounceListRemark(BounceListModel &model, QObject *parent = nullptr);

    // Marks the first slice at once and the rest, if any, on the event loop.
    void start(qint64 limit);
    void cancel();
    bool isRunning() const { return m_timer.isActive(); }

    // Rows marked per slice.
    void setSliceRows(int rows) { m_sliceRows = rows > 0 ? rows : 1; }

signals:
    void progressChanged(qint64 done, qint64 total);
    // After the last row, or at once for a cancel.
    void finished(bool cancelled);

private:
    void runSlice();

    BounceListModel &m_model;
    QTimer m_timer;
    qint64 m_limit = 1;
    int m_next = 0;
    int m_sliceRows = 50000;
};
