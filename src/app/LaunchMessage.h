#pragma once

#include <QByteArray>
#include <QStringList>

// What a later launch sends to the running program: its documents, each an absolute path. The bytes
// come from another process, so the reader caps them and refuses anything it did not expect.
//
// Form: the 4-byte tag, the payload's length as 4 bytes big-endian, then each path in UTF-8 followed
// by a NUL. The running program answers kAccepted once the message is whole; the launch then sends
// kConfirmed, and only then are the documents opened, so a launch that was cancelled or gave up has
// not handed them over. The program answers kDone to the confirmation: a launch that does not read
// it cannot know its confirmation arrived, and sends the message again.
namespace LaunchMessage {

// A launch hands over at most this many documents; the work each one costs the running program stays
// bounded, and a file manager's large selection still fits in one message.
constexpr qsizetype kMaxDocuments = 300;
constexpr qsizetype kMaxPathBytes = 4096;
constexpr qsizetype kMaxPayload = kMaxDocuments * (kMaxPathBytes + 1);
constexpr char kAccepted = 'A';
constexpr char kConfirmed = 'C';
constexpr char kDone = 'D';

// The paths must be absolute; the receiver runs in another folder.
QByteArray encode(const QStringList &files);

enum class Status { Incomplete, Complete, Invalid };

struct Reading {
    Status status = Status::Incomplete;
    QStringList files;     // when Complete
    qsizetype length = 0;  // bytes of the message when Complete
};

// Reads a message from the start of what has arrived so far; bytes after a complete message are left
// to the caller.
Reading read(const QByteArray &received);

} // namespace LaunchMessage
