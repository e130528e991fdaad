#include "document/DocumentFileReader.h"

#include "base/RegularFile.h"

DocumentFileReader::DocumentFileReader(const QString &path) : m_path(path) {}

bool DocumentFileReader::fail(const QString &reason)
{
    m_failed = true;
    m_done = true;
    m_error = reason;
    m_bytes.clear();
    m_file.close();
    return false;
}

bool DocumentFileReader::open()
{
    // Pieces go straight into the room made, not through a buffer of the file's own.
    QString error;
    if (!RegularFile::open(m_file, m_path, QIODevice::ReadOnly | QIODevice::Unbuffered, &error))
        return fail(error);
    // Room for the whole file at once; its pages are only touched as the pieces come in.
    m_bytes.resize(m_file.size());
    if (m_bytes.isEmpty())
        m_done = true;
    return true;
}

bool DocumentFileReader::readSome(qint64 bytes)
{
    if (m_done)
        return true;
    const qint64 want = qMin(bytes, qint64(m_bytes.size()) - m_read);
    const qint64 got = m_file.read(m_bytes.data() + m_read, want);
    if (got < 0 || (got == 0 && want > 0))
        return !fail(got < 0 ? m_file.errorString() : QStringLiteral("the file ended short of its size"));
    m_read += got;
    if (m_read == m_bytes.size()) {
        m_done = true;
        m_file.close();
    }
    return m_done;
}

double DocumentFileReader::progress() const
{
    return m_bytes.isEmpty() ? 100.0 : double(m_read) / double(m_bytes.size()) * 100.0;
}
