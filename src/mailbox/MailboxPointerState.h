#pragma once

#include <QList>
#include <QtGlobal>

// Where a mailbox session stopped, handed from one session to the next by the window.
struct MailboxPointerState {
    qint64 pointer = 1;    // number (from 1) of the next message to handle
    qint64 skipped = 0;    // messages handled and left on the server
    qint64 downloaded = 0; // messages downloaded (POP3: also those skipped for their size)
    qint64 deleted = 0;    // deletions the end of the session committed (0 in interim reports)
    // Reconnections in a row that handled no message; carried only by Reconnect, so that a server
    // that keeps failing cannot make the window reconnect for ever.
    int fruitlessReconnects = 0;
    // Bounces already handed to the window whose deletion the server has not confirmed or committed,
    // by their numbers when the next session starts (all below its start, ascending): that session
    // deletes them without fetching them again.
    QList<qint64> pendingDeletions{};

    bool operator==(const MailboxPointerState &) const = default;
};
