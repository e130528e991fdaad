#pragma once

#include <QAbstractSocket>
#include <QString>

namespace Library {

// Codes a session treats specially: no error, and a dropped connection (lost or closed by the server).
inline constexpr qint64 kNoError = 0;
inline constexpr qint64 kConnectionDropped = 102;
inline constexpr qint64 kErrorOpeningConnection = 101;
inline constexpr qint64 kInvalidArgument = -3221;
inline constexpr qint64 kGeneralError = -3210;
inline constexpr qint64 kConnectionTimedOut = -3259;
inline constexpr qint64 kMessageTooLong = -3239;

// The text of a socket error code; "" for a code that is not in the table.
QString OTError(qint64 code);

// The code a session reports for a failure of its socket.
qint64 errorCodeOf(QAbstractSocket::SocketError error);

} // namespace Library
