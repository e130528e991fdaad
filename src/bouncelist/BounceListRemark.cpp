#include "BounceListRemark.h"

#include "bouncelist/BounceListModel.h"

BounceListRemark::BounceListRemark(BounceListModel &model, QObject *parent) : QObject(parent), m_model(model)
{
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, &BounceListRemark::runSlice);
    // Marking is the same however often a row is visited: rows that moved are walked again from the top.
    const auto again = [this] { m_next = 0; };
    connect(&m_model, &QAbstractItemModel::layoutChanged, this, again);
    connect(&m_model, &QAbstractItemModel::rowsRemoved, this, again);
    connect(&m_model, &QAbstractItemModel::modelReset, this, again);
}

void BounceListRemark::start(qint64 limit)
{
    m_limit = limit;
    m_next = 0;
    // A list that one slice covers is marked at once; a longer one goes on from the event loop.
    m_timer.start();
    runSlice();
}

void BounceListRemark::cancel()
{
    if (!m_timer.isActive())
        return;
    m_timer.stop();
    emit finished(true);
}

void BounceListRemark::runSlice()
{
    // Rows listed meanwhile at the end are walked in their turn.
    m_next = m_model.Interface_SetThreshold(m_limit, m_next, m_sliceRows);
    const qint64 total = m_model.rowCount();
    emit progressChanged(qMin<qint64>(m_next, total), total);
    if (m_next >= total) {
        m_timer.stop();
        emit finished(false);
    }
}
