#pragma once

#include <QtGlobal>

// What a session waits for. The stage is set when a command goes out. POP3 and IMAP share the
// numbers, each using its own subset; the numbers are shown in the logs ("[Stage 05]") and must not
// change.
enum class SessionStage : qint64 {
    Greeting = 0,   // nothing sent yet
    Pop3User = 1,   // "USER" sent
    ImapLogin = 1,  // "LOGIN" sent
    Pop3Pass = 2,   // "PASS" or "APOP" sent
    ImapSelect = 2, // "SELECT" sent
    Pop3Stat = 3,   // "STAT" sent
    ImapFetch = 3,  // "FETCH" sent: a message is awaited
    Pop3List = 4,   // "LIST n" sent
    Pop3Retr = 5,   // "RETR n" sent: a message is awaited
    Pop3Dele = 6,   // "DELE n" sent
    ImapExpunge = 7, // "EXPUNGE" sent
    ImapStore = 8,  // "STORE n +FLAGS (\Deleted)" sent
    ImapClose = 9,  // "CLOSE" sent
    Quit = 10,      // "QUIT" or "LOGOUT" sent
    Pop3Uidl = 11,  // "UIDL" sent: what the server calls its messages
    ImapUid = 11,   // "FETCH n:* (UID)" sent: the same
    Pop3Top = 12,   // "TOP n 0" sent: a message's header, to prove it by
    ImapHeaders = 12, // "FETCH a:b (RFC822.SIZE BODY.PEEK[HEADER])" sent: the headers, to know messages by
    Pop3Capa = 13,  // "CAPA" sent: whether the server takes the header questions in a pipeline
};
