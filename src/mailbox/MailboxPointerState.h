#pragma once

#include <QByteArray>
#include <QList>
#include <QtGlobal>

#include <algorithm>

// A bounce already handed to the window whose deletion the server has not confirmed or committed. Its
// number is the one it bears when the next session starts; its identity is what the server calls it
// whatever its number (POP3: its UIDL, with its size from LIST and the digest of its header; IMAP: its
// UID, valid under the mailbox's UIDVALIDITY, kept in scope). A later session deletes it only where
// that identity still names a message (POP3: of that size, whose header the server still gives), so
// that mail another program moved or removed meanwhile cannot take its place.
struct PendingDeletion {
    qint64 number = 0;
    QByteArray identity;
    QByteArray scope;
    qint64 size = -1;   // POP3: as LIST gave it; -1: unknown, which proves nothing
    quint64 digest = 0; // POP3: of its header (SessionStart::headerDigest); 0: unknown
    // Of its whole text as handed over (SessionStart::textDigest); 0: unknown. Where no name can be
    // trusted, the message is read again and deleted only where its text has this digest.
    quint64 text = 0;
    // The server refused it in this session (DELE, or the reading that checks it): not asked again
    // before the next session. Carried only from a connection to the one that reconnects for it.
    bool refused = false;

    // The identity of a message known by the digest of its header alone, no name to trust.
    static QByteArray headerIdentity(quint64 digest) { return QByteArray("#") + QByteArray::number(digest, 16); }
    bool knownByHeader() const { return identity.startsWith('#'); }

    bool operator==(const PendingDeletion &) const = default;
};

// Where a mailbox session stopped, handed from one session to the next by the window.
struct MailboxPointerState {
    qint64 pointer = 1;    // number (from 1) of the next message to handle
    qint64 skipped = 0;    // messages handled and left on the server
    qint64 downloaded = 0; // messages downloaded (POP3: also those skipped for their size)
    qint64 deleted = 0;    // deletions the end of the session committed (0 in interim reports)
    // Reconnections in a row that handled no message; carried only by Reconnect, so that a server
    // that keeps failing cannot make the window reconnect for ever.
    int fruitlessReconnects = 0;
    // All below the next session's start, ascending by number, each with its identity: that session
    // deletes them without fetching them again.
    QList<PendingDeletion> pendingDeletions{};
    // What the walk has handled, by identity, so that the next session starts right after it wherever
    // other programs' removals have moved it: the first handledCount of handled. POP3: the UIDLs of the
    // messages still on the server, in mailbox order (handed on whole, as listed, rather than copied at
    // every report; the rest tells how many messages bear a name given to several), each with its size
    // from LIST in handledSizes; IMAP: the UIDs of the messages, valid under handledScope (the
    // UIDVALIDITY), the last one handled at handledCount, each with its size (or the UID of the last one
    // handled alone, where not every message below it was named). None when the server named none: the
    // number is all there is. A POP3 session that
    // could not name its messages but compared their sizes hands on its sizes with the names it could
    // place (those of the first messages, or none): handledCount may then pass the names.
    QList<QByteArray> handled{};
    qint64 handledCount = 0;
    QByteArray handledScope{};
    QList<qint64> handledSizes{};
    // The digest of the header of each message handled that was read (0: not read, unknown), in the
    // places of handledSizes: a later POP3 session proves the message it starts after by it; a later IMAP
    // session under a new UIDVALIDITY knows the messages handled by them.
    QList<quint64> handledDigests{};
    // The names are those of an earlier session: a later one that could not name its messages read
    // from where a handled message could stand, so what stands after them may have been read already.
    bool handledInDoubt = false;
    // POP3: the server (address and port) that broke a pipeline of commands, and when (seconds since
    // the epoch): its sessions ask one command at a time until some days have passed. None: empty, 0.
    QByteArray noPipelineServer{};
    qint64 noPipelineSince = 0;
    // Carried only by Reconnect, within a session. The sizes of the listing the connection before was
    // given (IMAP: -1 where its answer was cut before the message) and, in their places, the digest of
    // each header it or one before it in the session was given (0: none); a connection given the same
    // listing asks none of them again (after a QUIT or EXPUNGE: the listing it left; POP3 and IMAP
    // without UIDs to trust). pipelineBreaks: the session's connections that broke a pipeline of commands.
    QList<qint64> provedSizes{};
    QList<quint64> provedHeaders{};
    int pipelineBreaks = 0;
    // POP3, where no listing sized every message: the bytes STAT gave the connection before (after its
    // QUIT: the bytes it left), and provedSizes one -1 for each message it counted; -1: unknown. A
    // connection given as many messages, of as many bytes, goes on where the one before stopped.
    qint64 provedOctets = -1;
    // Carried only by Reconnect: a digest of each message the session's connections handed over, so that
    // one read again is no progress and a session that reads the same messages again and again ends.
    QList<quint64> readInSession{};

    bool operator==(const MailboxPointerState &o) const
    {
        // Compared element by element: Qt 6.4 compares two empty lists of numbers with a null pointer
        // handed to memcmp.
        return pointer == o.pointer && skipped == o.skipped && downloaded == o.downloaded && deleted == o.deleted
            && fruitlessReconnects == o.fruitlessReconnects && pendingDeletions == o.pendingDeletions
            && handled == o.handled && handledCount == o.handledCount && handledScope == o.handledScope
            && std::equal(handledSizes.cbegin(), handledSizes.cend(), o.handledSizes.cbegin(), o.handledSizes.cend())
            && std::equal(handledDigests.cbegin(), handledDigests.cend(), o.handledDigests.cbegin(), o.handledDigests.cend())
            && handledInDoubt == o.handledInDoubt && noPipelineServer == o.noPipelineServer
            && noPipelineSince == o.noPipelineSince
            && std::equal(provedSizes.cbegin(), provedSizes.cend(), o.provedSizes.cbegin(), o.provedSizes.cend())
            && std::equal(provedHeaders.cbegin(), provedHeaders.cend(), o.provedHeaders.cbegin(), o.provedHeaders.cend())
            && pipelineBreaks == o.pipelineBreaks && provedOctets == o.provedOctets
            && std::equal(readInSession.cbegin(), readInSession.cend(), o.readInSession.cbegin(), o.readInSession.cend());
    }
};
