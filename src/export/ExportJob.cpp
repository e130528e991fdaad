#include "export/ExportJob.h"

#include <QSaveFile>

#include "base/SafeFile.h"

namespace {
// Text gathered before it is encoded and written: large enough to keep the encoder busy, small enough
// to cost little memory.
constexpr qsizetype kFlushChars = 1 << 20;
} // namespace

ExportJob::ExportJob(BounceListModel *model, const ExportWriter &writer, const QString &path, QObject *parent)
    : QObject(parent), m_model(model), m_writer(writer), m_path(path)
{
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (!step())
            m_timer.stop();
    });
}

ExportJob::~ExportJob()
{
    if (m_file)
        m_file->cancelWriting();
}

bool ExportJob::start()
{
    if (!m_model) {
        m_error = QStringLiteral("The bounce list is gone.");
        return false;
    }
    m_file = std::make_unique<QSaveFile>(m_path);
    if (!m_file->open(QIODevice::WriteOnly) || !SafeFile::writeAll(*m_file, m_writer.byteOrderMark())) {
        m_failure = SafeFile::failureOf(*m_file, m_path);
        m_error = m_failure.reason;
        m_file.reset();
        return false;
    }
    m_running = true;
    // A removal still running is put in place first: its rows are not written again.
    m_model->finishRemoval();
    m_total = m_model->rowCount();
    // Rows that move or go while the file is written would be written or removed wrongly.
    auto changed = [this] { fail(tr("The list changed while it was being exported.")); };
    m_watch << connect(m_model, &QAbstractItemModel::rowsAboutToBeRemoved, this, changed)
            << connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, changed)
            << connect(m_model, &QAbstractItemModel::layoutAboutToBeChanged, this, changed);
    if (m_writer.settings().headers)
        m_writer.appendHeader(m_buffer);
    m_timer.start();
    return true;
}

bool ExportJob::runToEnd()
{
    m_timer.stop();
    while (m_running && step()) {
    }
    return !m_running && m_error.isEmpty() && !m_cancelled;
}

void ExportJob::cancel()
{
    if (!m_running)
        return;
    m_cancelled = true;
    fail(QString());
}

bool ExportJob::step()
{
    if (!m_running)
        return false;
    const int end = qMin(m_total, m_next + m_sliceRows);
    for (; m_next < end; ++m_next) {
        const BounceListModel::Row &row = m_model->row(m_next);
        if (!row.marked)
            continue;
        m_writer.appendRow(m_buffer, row);
        m_exported.append({m_next, row.count});
        if (m_buffer.size() >= kFlushChars && !flush())
            return false;
    }
    emit progress(m_next, m_total);
    if (m_next < m_total)
        return true;
    if (!flush())
        return false;
    finish();
    return false;
}

bool ExportJob::flush()
{
    if (m_buffer.isEmpty())
        return true;
    const QByteArray bytes = m_writer.encode(m_buffer);
    m_buffer.clear();
    if (!SafeFile::writeAll(*m_file, bytes)) {
        failWrite();
        return false;
    }
    return true;
}

void ExportJob::failWrite()
{
    // Taken before the file is cancelled, which puts its own words in place of the cause.
    m_failure = SafeFile::failureOf(*m_file, m_path);
    fail(m_failure.reason.isEmpty() ? tr("The file could not be written.") : m_failure.reason);
}

void ExportJob::fail(const QString &error)
{
    if (!m_running)
        return;
    m_running = false;
    m_timer.stop();
    m_error = error;
    for (const auto &c : std::as_const(m_watch))
        disconnect(c);
    if (m_file)
        m_file->cancelWriting();
    m_file.reset();
    m_exported.clear();
    emit finished(false);
}

void ExportJob::finish()
{
    for (const auto &c : std::as_const(m_watch))
        disconnect(c);
    m_watch.clear();
    if (!SafeFile::commit(*m_file)) {
        failWrite();
        return;
    }
    m_file.reset();
    m_written = m_exported.size();
    m_running = false;
    if (m_writer.settings().removeExported && m_model && !m_exported.isEmpty()) {
        m_removed = m_exported.size();
        m_model->removeWrittenRowsAside(m_exported);
    }
    m_exported.clear();
    emit finished(true);
}
