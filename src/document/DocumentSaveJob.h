#pragma once

#include <functional>

#include <QList>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include "bouncelist/BounceListModel.h"
#include "document/DocumentData.h"
#include "document/DocumentStore.h"
#include "document/DocumentWriter.h"

// Saves a document from a snapshot on a thread of its own, so that the window that asked goes on
// answering: the bytes are made and written through DocumentStore::save there, and the progress and the
// result come back on the job's own thread. The snapshot is one moment of the window: the settings, the
// log and the rules as values, the rows as the list's own, shared until the list changes them. Nothing
// but the snapshot is read on the other thread. Destroying the job waits for a save that runs.
class DocumentSaveJob : public QObject {
    Q_OBJECT
public:
    struct Snapshot {
        DocumentData document; // its bounces are made from the rows
        BlockList<BounceListModel::Row> rows;
        QString hardWord; // the kind of a row that is a hard bounce, in the list's language
    };

    explicit DocumentSaveJob(QObject *parent = nullptr);
    ~DocumentSaveJob() override;

    // Starts writing the snapshot to path; false, and nothing started, while a save runs.
    bool start(const QString &path, Snapshot snapshot);
    bool isRunning() const { return m_running; }

    // The whole save on the calling thread, the writer's sections and progress handed to the callbacks.
    static DocumentStore::SaveResult save(const QString &path, Snapshot snapshot,
                                          const std::function<void(DocumentWriter::Section)> &entering = {},
                                          const DocumentWriter::Progress &progress = {});

signals:
    // A section of the file begins; its share written is then given in whole percents as it grows.
    void sectionEntered(DocumentWriter::Section section);
    void progressChanged(int percent);
    // The save has ended, the file committed when result.ok().
    void finished(const DocumentStore::SaveResult &result);

private:
    QThreadPool m_worker;
    bool m_running = false;
};
