#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include <QObject>
#include <QString>
#include <QStringList>

#include "base/SafeFile.h"
#include "prefs/PrefsStore.h"
#include "prefs/StoredSettings.h"

// Writes and removes the preferences file on a thread of its own, so a preferences folder on a share
// whose server stopped holds that thread, never the window. The last state wins: a state handed over
// while another still waits takes its place; states and removals are done one after another, by the one
// writer, in the order they were handed over. The end of each comes back on the owner's thread. The
// store behind it is loaded only while nothing waits or runs.
class PrefsWriter : public QObject {
    Q_OBJECT
public:
    explicit PrefsWriter(QObject *parent = nullptr);
    // A write still held goes on without the owner and ends unsaid.
    ~PrefsWriter() override;

    // PrefsStore::load on the calling thread, once every state handed over is written. With no file,
    // the first-run state is read in memory and not written: needsRewrite asks the caller to save it.
    PrefsStore::LoadResult load(const QString &folder, StoredSettings &s, const std::function<QStringList()> &builtInRules);

    // Hands over a copy of s and the recent documents (oldest first) to be written into folder.
    void save(const QString &folder, const StoredSettings &s, const QStringList &recentDocuments);

    // Hands over the removal of the file from folder: done after every state handed over before it (one
    // still waiting is dropped, as it would only be removed) and before any handed over after.
    void remove(const QString &folder);

    // Waits at most bound until everything handed over is done, or has ended otherwise: true when the
    // last was saved (or removed).
    bool waitWritten(std::chrono::milliseconds bound = std::chrono::hours(24 * 365));
    // A state or removal waits or is under way, or the result of one has not yet been taken on the
    // owner's thread (written's receivers have not all returned).
    bool busy() const;

    // The most the end waits for a write under way, where no wait for the writes ran out before (tests
    // set it far above any slow machine).
    static void setEndBound(std::chrono::milliseconds bound);

signals:
    // A write or removal has ended: failure names why when result is Failed (a refusal has none).
    void written(PrefsStore::SaveResult result, const SafeFile::Failure &failure);
    // Every result has been taken and nothing waits or runs: busy() has become false.
    void settled();

private:
    void deliver(PrefsStore::SaveResult result, const SafeFile::Failure &failure);

    struct State;
    std::shared_ptr<State> m_state;
};
