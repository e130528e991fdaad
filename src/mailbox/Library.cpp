/*
 * Turns failures of a session's socket into numeric codes and those codes into the English text
 * shown to the user. A session first passes Qt's socket error through errorCodeOf, acts on the
 * code it gets, and then asks OTError for the words to put in its status line and log. The two
 * functions are tied only by the numbers: a code chosen in the switch needs a row in the table, or
 * the user reads "Error - " with nothing after it. The one shared state is a lookup table built
 * from the rows at the first request and not changed afterwards.
 */
#include "Library.h"

#include <QHash>

namespace Library {

namespace {
// One row of the table: the code is the lookup key, and the text must end in a null character,
// since its length is not stored.
struct ErrorText {
    qint64 code;
    const char16_t *text;
};

const ErrorText kTexts[] = {
    {100, u"Open Transport is not installed."},
    {101, u"Error opening connection."},
    {102, u"Connection dropped."},
    {103, u"Address invalid."},
    {104, u"Connection dropped."},
    {-3211, u"Open Transport is out of memory."},
    {-3201, u"Open Transport cannot be found."},
    {-3216, u"Open Transport duplicate found."},
    {-3150, u"Invalid address."},
    {-3151, u"Incorrect setup."},
    {-3152, u"Missing access permission."},
    {-3153, u"Bad provider reference."},
    {-3154, u"No address was specified."},
    {-3155, u"Call issued in wrong state."},
    {-3156, u"Sequence specified does not exist."},
    {-3157, u"A system error occured."},
    {-3158, u"A sequence error occured."},
    {-3159, u"Illegal amount of data specified."},
    {-3160, u"Passed buffer not big enough."},
    {-3161, u"Provider is flow-controlled."},
    {-3162, u"No data available."},
    {-3163, u"No disconnect indication available."},
    {-3164, u"No data error indication available."},
    {-3165, u"Bad flag value supplied."},
    {-3166, u"No orderly release indication available."},
    {-3167, u"Command is not supported."},
    {-3168, u"State is changing."},
    {-3169, u"Bad structure type request for OTAlloc."},
    {-3170, u"Bad endpoint name supplied."},
    {-3171, u"Bind to an in-use addr with qlen > 0."},
    {-3172, u"Address requested is already in use."},
    {-3173, u"Accept failed because of pending listen."},
    {-3174, u"Tried to accept on incompatible endpoint."},
    {-3175, u"kOTResQlenErr"},
    {-3176, u"kOTResAddressErr"},
    {-3177, u"kOTQFullErr"},
    {-3178, u"Unspecified provider error."},
    {-3179, u"Synchronus call at interrupt time."},
    {-3180, u"Command cancelled."},
    {-3200, u"Permission denied."},
    {-3202, u"No such resource."},
    {-3203, u"Interrupted systems service."},
    {-3204, u"Input/Output error."},
    {-3205, u"You do not have internet access."},
    {-3208, u"Bad file number."},
    {-3210, u"General error - try again."},
    {-3212, u"Permission denied (!!)."},
    {-3213, u"Bad address."},
    {-3215, u"Device/resource busy."},
    {-3218, u"No such device."},
    {-3221, u"Invalid argument."},
    {-3224, u"Not a character device (?\?)."},
    {-3231, u"Broken pipe.  Try again."},
    {-3233, u"Message size too large for stream (!!)."},
    {-3234, u"Call would block, so was aborted (?\?)."},
    {-3236, u"kEALREADyErr (?\?)."},
    {-3237, u"Socket operation on non-socket (?\?)."},
    {-3238, u"Destination address required."},
    {-3239, u"Message too long (?\?)."},
    {-3240, u"Protocol wrong type for socket."},
    {-3241, u"Protocol not available."},
    {-3242, u"Protocol not supported."},
    {-3243, u"Socket type not supported (?\?)."},
    {-3244, u"Operation not supported on socket (?\?)."},
    {-3247, u"Address already in use."},
    {-3248, u"Can't assign requested address (?\?)."},
    {-3249, u"Network is down (!!)."},
    {-3250, u"Network is unreachable (!!)."},
    {-3251, u"Network dropped connection on reset (!!)."},
    {-3252, u"Software caused connection to abort (!!)."},
    {-3253, u"Connection reset by peer (!!)."},
    {-3254, u"No buffer space available."},
    {-3255, u"Socket is already connected."},
    {-3256, u"Socket is not connected."},
    {-3257, u"Can't send after socket shutdown."},
    {-3258, u"Too many references (?\?)."},
    {-3259, u"Connection timed out (!!)."},
    {-3260, u"Connection refused (!!)."},
    {-3263, u"Host is down."},
    {-3264, u"No route to host."},
    {-3269, u"kEPROTOErr (?\?)."},
    {-3270, u"kETIMEErr (?\?)."},
    {-3271, u"kENOSRErr (?\?)."},
    {-3272, u"kEBADMSGErr (?\?)."},
    {-3273, u"kECANCELErr (?\?)."},
    {-3274, u"kENOSTRErr (?\?)."},
    {-3275, u"kENODATAErr (?\?)."},
    {-3276, u"kENINPROGRESSErr (?\?)."},
    {-3277, u"kERSCHErr (?\?)."},
    {-3278, u"kENOMSGErr (?\?)."},
    {-3279, u"kOTClientNotInitedt (?\?)."},
    {-3280, u"kOTPortHasDiedErr (?\?)."},
    {-3281, u"kOTPortWasRejectErr (?\?)."},
    {-3282, u"kOTBadConfigurationErr (?\?)."},
    {-3283, u"kOTConfigurationChangeErr (?\?)."},
    {-3284, u"kOTUserRequestedErr (?\?)."},
    {-3285, u"kOTPortLostConnectionErr (?\?)."},
};
} // namespace

QString OTError(qint64 code)
{
    // Built at the first call and kept for the life of the program; the language makes this
    // initialization run once even if threads call together.
    static const QHash<qint64, QString> table = [] {
        QHash<qint64, QString> t;
        // A code listed twice would silently keep the text of its later row.
        for (const ErrorText &e : kTexts)
            t.insert(e.code, QString::fromUtf16(e.text));
        return t;
    }();
    // A code without a row, such as kNoError, gives an empty string and adds nothing to the table.
    return table.value(code);
}

// The result decides what becomes of the session: MAIL_Socket::Event_Error reconnects on
// kConnectionDropped and ends the session with an error on every other code returned here. For
// example, a refused connection gives -3260, and the status reads "Error - Connection refused
// (!!)."
qint64 errorCodeOf(QAbstractSocket::SocketError error)
{
    switch (error) {
    case QAbstractSocket::RemoteHostClosedError:
        // Code 104 has the same text but would not be taken for a drop, so it would end the
        // session instead of reconnecting.
        return kConnectionDropped;
    case QAbstractSocket::ConnectionRefusedError:
        return -3260; // "Connection refused (!!)."
    case QAbstractSocket::HostNotFoundError:
        return 103;   // "Address invalid."
    case QAbstractSocket::SocketTimeoutError:
        // This is a time-out reported by the socket itself; a server silent after a command goes
        // through MAIL_Socket::commandTimedOut, which reconnects without using a code.
        return kConnectionTimedOut;
    case QAbstractSocket::NetworkError:
        return -3250; // "Network is unreachable (!!)."
    case QAbstractSocket::SocketAccessError:
        return -3200; // "Permission denied."
    case QAbstractSocket::SocketResourceError:
        return -3254; // "No buffer space available."
    default:
        // TLS handshake and certificate failures, and everything else the layer reports.
        return kErrorOpeningConnection;
    }
}

} // namespace Library
