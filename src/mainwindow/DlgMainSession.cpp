// The document window's side of mailbox sessions: Connect and Cancel, the session's events, the status
// line, the connection log, the window's gathered updates and the schedule.
#include "mainwindow/Dlg_Main.h"

#include <algorithm>
#include <utility>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTextEdit>

#include "app/Main.h"
#include "base/Clock.h"
#include "dredge/DredgeJob.h"
#include "engine/BounceEngine.h"
#include "mailbox/MAIL_Socket.h"
#include "mainwindow/BounceListView.h"
#include "mainwindow/Canvas.h"
#include "mainwindow/PopupMenu.h"
#include "mainwindow/WindowTimer.h"
#include "session/AccountRecord.h"
#include "session/ConnectionLog.h"
#include "session/ScheduleClock.h"
#include "session/SessionTarget.h"
#include "text/CatalogKeys.h"
#include "text/TextCatalog.h"
#include "text/TextUtil.h"
#include "ui/Alerts.h"
#include "ui/Menu.h"
#include "ui/Toolbar_Main.h"

void Dlg_Main::Session_Open()
{
    // A window opens idle.
    ToolbarMain()->StopButton->setEnabled(false);
    // The log is not edited: an undo history would keep every line logged and dropped.
    ED_Log()->setUndoRedoEnabled(false);
    m_logView.setView(ED_Log(), &m_keptLog);
    m_showTimer.setSingleShot(true);
    m_showTimer.setInterval(kShowEveryMs);
    connect(&m_showTimer, &QTimer::timeout, this, &Dlg_Main::Interface_ShowPending);
    // Lines logged while logging to file was on still go to the file; then it is closed.
    connect(CheckLogOutput(), &QCheckBox::toggled, this, [this](bool on) {
        if (!on)
            m_logFile.close();
    });
    // A full disk refuses every batch: the first refusal is said, the rest are not until one is written.
    m_logFile.setTold(this, [this](const QString &failure) {
        Interface_UpdateStatus(TextCatalog::fill(kStatus::kStatusConnectionLogNotWritten(), failure), 1, true);
    });
    bindToolbarButton(QStringLiteral("StartButton"), [this] { Process_StartCancel(); });
    bindToolbarButton(QStringLiteral("StopButton"), [this] { Process_StartCancel(); });
    bindToolbarButton(QStringLiteral("ResetButton"), [this] { Pointer_Reset(); });
}

void Dlg_Main::Session_Close()
{
    // Nothing of a session may reach the window once it goes.
    if (MAIL_Socket *socket = POP3_Socket) {
        socket->close();
        socket->deleteLater();
    }
    POP3_Socket = nullptr;
    POP3_Fetching = false;
    m_logFile.close();
    m_showTimer.stop();
    Timer_Schedule()->setRunMode(0);
    Timer_UpdateStatus()->setRunMode(0);
}

// ---- Connect and Cancel -------------------------------------------------------------------------

void Dlg_Main::Process_StartCancel()
{
    const QString caption = PushConnect()->text();
    if (TextUtil::equalsNoCase(caption, kStandardButtons::kConnectBtn())) {
        engine()->notifier().releasePlain();
        setDocumentLog(QString());
        Server_Connect(POP3_MailBoxPointer, POP3_MsgSkipped, POP3_MsgDownloaded, POP3_DeletedMsgs);
    } else if (TextUtil::equalsNoCase(caption, kStandardButtons::kCancelBtn())) {
        const QString text = kStatus::kStatusOperationCancelled();
        Interface_UpdateStatus(text, 0, false);
        POP3_Log(QStringLiteral(" ~ Status: ") + text + crlf, -1);
        Server_Cancel();
    }
}

void Dlg_Main::Server_Cancel()
{
    // A session that must first have the server delete what the list counted ends itself (Finish);
    // a second Cancel meanwhile closes it at once.
    if (POP3_Socket && POP3_Socket->cancel())
        return;
    Server_Finish();
}

void Dlg_Main::PushConnect_Action(QPushButton *)
{
    Process_StartCancel();
}

void Dlg_Main::Server_Connect(qint64 pointer, qint64 skipped, qint64 downloaded, qint64 deleted)
{
    MailboxPointerState state;
    state.pointer = pointer;
    state.skipped = skipped;
    state.downloaded = downloaded;
    state.deleted = deleted;
    state.pendingDeletions = POP3_PendingDeletions; // they go with the window's pointer
    state.noPipelineServer = POP3_NoPipelineServer;
    state.noPipelineSince = POP3_NoPipelineSince;
    if (pointer > 1) { // a start at 1 (the user's Reset, another account) reads all
        state.handled = POP3_Handled;
        state.handledCount = POP3_HandledCount;
        state.handledScope = POP3_HandledScope;
        state.handledSizes = POP3_HandledSizes;
        state.handledDigests = POP3_HandledDigests;
        state.handledInDoubt = POP3_HandledInDoubt;
    }
    Server_Connect(state);
}

void Dlg_Main::Server_Connect(const MailboxPointerState &given)
{
    const QString hostText = ED_POPHostAddress()->text();
    const QString typeText = Popup_POPType()->text();
    const SessionTarget target = SessionTarget::fromHostText(hostText, typeText, Popup_POPSSL()->listIndex());
    if (!target.error.isEmpty()) {
        POP3_Log(QStringLiteral(" ~ Status: ") + target.error + crlf, -1);
        if (POP3_Fetching) // a reconnection that cannot start ends the session
            Server_Finish();
        Interface_UpdateStatus(target.error, -1, true);
        return;
    }
    // A start is only for the mailbox it came from: another one is read from its first message, as
    // after choosing an account, so that none of its messages is skipped.
    MailboxPointerState state = given;
    const QString mailbox = typeText + QLatin1Char('\n') + hostText + QLatin1Char('\n') + ED_POPUserID()->text()
        + QLatin1Char('\n') + ED_IMAPMailBox()->text();
    const bool otherMailbox = mailbox != m_startMailbox;
    // Said also where the start was 1 already: the type menu resets it, and so does a session on
    // another mailbox that failed before it reported.
    const bool startDropped = otherMailbox && (!m_startMailbox.isEmpty() || given.pointer > 1 || !given.pendingDeletions.isEmpty());
    if (otherMailbox) {
        state = MailboxPointerState();
        state.fruitlessReconnects = given.fruitlessReconnects;
        // What a server does with a pipeline is the server's (its address and port), whichever mailbox.
        state.noPipelineServer = given.noPipelineServer;
        state.noPipelineSince = given.noPipelineSince;
        // Held until the session reports, even if it never does.
        InterfaceHandler_PointerUpdate(1, 0, 0, 0, 0, {}, {}, 0, {}, {}, false, {}, given.noPipelineServer, given.noPipelineSince);
    }
    m_startMailbox = mailbox;

    POP3_Fetching = true;
    // A row a message would cost the list a layout and a repaint a message: rows come with the
    // window's gathered updates.
    m_bounceView->holdNewRows(true);
    Interface_Schedule(false);
    Interface_UpdateStatus(QStringLiteral("Looking for ") + hostText, 0, true);
    // A session that Reconnect replaces is still inside its own event: it is released afterwards.
    if (MAIL_Socket *previous = POP3_Socket) {
        previous->close();
        previous->deleteLater();
    }
    auto *socket = new MAIL_Socket(InterfaceHandler(), SessionTarget::settings(Account_FromPanel(QString())), 0, state, this);
    POP3_Socket = socket;

    PushConnect()->setText(kStandardButtons::kCancelBtn());
    ToolbarMain()->StartButton->setEnabled(false);
    ToolbarMain()->StopButton->setEnabled(true);
    CV_ConnectionStatus()->setBackdrop(picture(QStringLiteral("IconPlugged")));
    POP3_Log(QStringLiteral(" ~ Status: Connecting to ") + target.address + QStringLiteral(" (") + typeText
                 + QStringLiteral(") Port: ") + QString::number(target.port) + QStringLiteral(" Security: ")
                 + Popup_POPSSL()->text() + crlf,
             -1);
    if (startDropped)
        POP3_Log(QStringLiteral(" ~ Status: Not the mailbox of the last session (type, host, user or mailbox): messages are"
                                " read from message 1 on")
                     + crlf,
                 -1);
    Interface_RefreshMenus();
    m_waitingProgress.reset(); // the session before a reconnection moves the bar no more
    POP3_ProgressBar()->setMaximum(0);
    POP3_ProgressBar()->setVisible(true);
    socket->connectToServer(target.address, target.port);
}

void Dlg_Main::Server_Finish()
{
    // Purges, stops the time-out and drops the connection; nothing is sent to the server.
    if (POP3_Socket)
        POP3_Socket->close();
    POP3_Fetching = false;
    m_logFile.close();
    POP3_ProgressBar()->setVisible(false);
    PushConnect()->setText(kStandardButtons::kConnectBtn());
    ToolbarMain()->StartButton->setEnabled(true);
    ToolbarMain()->StopButton->setEnabled(false);
    CV_ConnectionStatus()->setBackdrop(picture(QStringLiteral("IconUnplugged")));
    Interface_RefreshMenus();
    Interface_Schedule(CK_Schedule()->isChecked());
    // The session's last status, counts, rows and lines are shown as it ends.
    m_waitingProgress.reset();
    m_bounceView->holdNewRows(false);
    Interface_ShowPending();
}

void Dlg_Main::Pointer_Reset()
{
    if (!POP3_Socket)
        return;
    POP3_Socket->POP3_Pointer_Reset(QStringLiteral("[--------] ~ Pointer reseted by user (Pointer = 1)"));
    // An ended session reports nothing more: the window keeps the reset itself, and what it knows of
    // the server.
    InterfaceHandler_PointerUpdate(1, 0, 0, 0, 0, {}, {}, 0, {}, {}, false, {}, POP3_NoPipelineServer, POP3_NoPipelineSince);
}

// ---- Session events -----------------------------------------------------------------------------

void Dlg_Main::InterfaceHandler_Finish()
{
    Server_Finish();
}

void Dlg_Main::InterfaceHandler_UpdateStatusMsg(const QString &text, qint64 level)
{
    if (!TextUtil::equalsNoCase(statusText(), text))
        Interface_UpdateStatus(text, level, false);
}

void Dlg_Main::InterfaceHandler_LogConnection(const QString &text, qint64 num)
{
    POP3_Log(text, num);
}

void Dlg_Main::InterfaceHandler_SetProgressBar(qint64 value, qint64 maximum)
{
    m_waitingProgress = std::pair(value, maximum);
    showLater();
}

bool Dlg_Main::InterfaceHandler_NewMessage(const QByteArray &message)
{
    return POP3_GetMessage(message);
}

void Dlg_Main::InterfaceHandler_Reconnect(qint64 pointer, qint64 skipped, qint64 downloaded, qint64 deleted,
                                          int fruitlessReconnects, const QList<PendingDeletion> &pendingDeletions,
                                          const QList<QByteArray> &handled, qint64 handledCount, const QByteArray &handledScope,
                                          const QList<qint64> &handledSizes, bool handledInDoubt,
                                          const QList<quint64> &handledDigests, const QByteArray &noPipelineServer,
                                          qint64 noPipelineSince, const QList<qint64> &provedSizes,
                                          const QList<quint64> &provedHeaders, int pipelineBreaks, qint64 provedOctets,
                                          const QList<quint64> &readInSession)
{
    MailboxPointerState state;
    state.pointer = pointer;
    state.skipped = skipped;
    state.downloaded = downloaded;
    state.deleted = deleted;
    state.fruitlessReconnects = fruitlessReconnects;
    state.pendingDeletions = pendingDeletions;
    state.handled = handled;
    state.handledCount = handledCount;
    state.handledScope = handledScope;
    state.handledSizes = handledSizes;
    state.handledDigests = handledDigests;
    state.handledInDoubt = handledInDoubt;
    state.noPipelineServer = noPipelineServer;
    state.noPipelineSince = noPipelineSince;
    state.provedSizes = provedSizes;
    state.provedHeaders = provedHeaders;
    state.pipelineBreaks = pipelineBreaks;
    state.provedOctets = provedOctets;
    state.readInSession = readInSession;
    Server_Connect(state);
}

void Dlg_Main::InterfaceHandler_PointerUpdate(qint64 pointer, qint64 skipped, qint64 downloaded, qint64 deleted,
                                              int, const QList<PendingDeletion> &pendingDeletions,
                                              const QList<QByteArray> &handled, qint64 handledCount, const QByteArray &handledScope,
                                              const QList<qint64> &handledSizes, bool handledInDoubt,
                                              const QList<quint64> &handledDigests, const QByteArray &noPipelineServer,
                                              qint64 noPipelineSince, const QList<qint64> &, const QList<quint64> &, int, qint64,
                                              const QList<quint64> &)
{
    POP3_MailBoxPointer = pointer;
    POP3_MsgSkipped = skipped;
    POP3_MsgDownloaded = downloaded;
    POP3_DeletedMsgs = deleted;
    POP3_PendingDeletions = pendingDeletions;
    POP3_Handled = handled;
    POP3_HandledCount = handledCount;
    POP3_HandledScope = handledScope;
    POP3_HandledSizes = handledSizes;
    POP3_HandledDigests = handledDigests;
    POP3_HandledInDoubt = handledInDoubt;
    POP3_NoPipelineServer = noPipelineServer;
    POP3_NoPipelineSince = noPipelineSince;
}

// ---- Status line --------------------------------------------------------------------------------

void Dlg_Main::Interface_UpdateStatus(const QString &text, qint64 level, bool refresh)
{
    if (Status_UpdatingStatusMessage) {
        Status_UpdatingStatusMessage = false;
        return;
    }
    if (level == -1)
        moToolbox::Interface_Beep();
    if (refresh) {
        // A waiting text goes first (its colour may stay), so that it cannot replace this one later.
        showWaitingStatus();
        showStatus(text, level, true);
    } else {
        m_waitingStatus = ShownStatus{text, level};
        showLater();
    }
}

QString Dlg_Main::statusText() const
{
    return m_waitingStatus ? m_waitingStatus->text : StatusMessage()->text();
}

void Dlg_Main::showStatus(const QString &text, qint64 level, bool paint)
{
    Status_UpdatingStatusMessage = true;
    QLabel *status = StatusMessage();
    QColor colour;
    if (level == -1) {
        colour = QColor(200, 52, 0);
    } else if (level == 0) {
        colour = QColor(62, 62, 62);
    } else if (level == 1) {
        colour = QColor(0, 61, 184);
    }
    if (colour.isValid())
        WindowBuilder::setLiveColor(status, QPalette::WindowText, colour);
    status->setText(text);
    if (paint)
        status->repaint();
    Status_UpdatingStatusMessage = false;
}

// ---- The window's gathered updates ---------------------------------------------------------------

void Dlg_Main::showLater()
{
    if (!m_showTimer.isActive())
        m_showTimer.start();
}

void Dlg_Main::showWaitingStatus()
{
    if (m_waitingStatus) {
        const ShownStatus waiting = *std::exchange(m_waitingStatus, std::nullopt);
        showStatus(waiting.text, waiting.level, false);
    }
}

void Dlg_Main::Interface_ShowPending()
{
    m_showTimer.stop();
    showWaitingStatus();
    if (m_waitingProgress) {
        const auto [value, maximum] = *std::exchange(m_waitingProgress, std::nullopt);
        // The range first, so that the first value is not lost to an indeterminate bar.
        QProgressBar *bar = POP3_ProgressBar();
        const int most = int(std::clamp<qint64>(maximum, 0, INT_MAX));
        const int done = int(std::clamp<qint64>(value, 0, INT_MAX));
        // Painted only when its filled part moves by a pixel: a message moves a bar of a hundred pixels
        // by less than one.
        const auto filled = [bar](qint64 v, qint64 m) {
            return m > 0 ? qint64(bar->width()) * std::clamp<qint64>(v, 0, m) / m : -1;
        };
        if (most != bar->maximum() || filled(done, most) != filled(bar->value(), most)) {
            // A bar paints a new value at once, on its own trip to the screen; held, it is painted with
            // the rest of the update.
            bar->setUpdatesEnabled(false);
            bar->setMaximum(most);
            bar->setValue(done);
            bar->setUpdatesEnabled(true);
        }
    }
    if (std::exchange(m_countsWaiting, false))
        Interface_UpdateBounceCount();
    writeLogFile();
    m_bounceView->showListed();
    const bool logging = POP3_Fetching || isReading();
    m_logView.show(m_keptLog, logging ? KeptLogView::Pace::Paced : KeptLogView::Pace::Now);
    if (m_logView.waitsForPace())
        showLater();
    if (std::exchange(m_menusWaiting, false))
        Menu().refresh();
}

// ---- Connection log -----------------------------------------------------------------------------

void Dlg_Main::POP3_Log(const QString &text, qint64 connectionNumber)
{
    Q_UNUSED(connectionNumber);
    ExceptionGuard(QStringLiteral("[Dlg_Mail] POP3_Log (method)"), [&] {
        const QDateTime now = Clock::nowToTheSecond();
        const QString line = ConnectionLog::line(now, text);
        // The document gets the line now; the Log tab and the day's file with the window's next update.
        m_logView.add(line, m_keptLog.append(line, keptLogNotice()));
        showLater();
        if (!changed())
            Document_HasChanged(true);
        const QString folder = App()->Folder_ConnectionLogs;
        if (CheckLogOutput()->isChecked() && !folder.isEmpty())
            m_logFile.add(folder, now, line);
    });
}

void Dlg_Main::writeLogFile()
{
    // Written by the writer of the logs; a loss comes back through the told set in Session_Open.
    m_logFile.write();
    // The file stays open from one batch to the next while a session or a dredge runs; once the
    // window is idle no file is left open.
    if (!POP3_Fetching && !isReading())
        m_logFile.close();
}

void Dlg_Main::setDocumentLog(const QString &log)
{
    m_keptLog.setText(log, keptLogNotice());
    m_logView.reset(m_keptLog);
}

QString Dlg_Main::keptLogNotice()
{
    return TextCatalog::fill(kStatus::kStatusOlderLogLinesDropped(), QString::number(ConnectionLog::kKeptLines));
}

// ---- Schedule -----------------------------------------------------------------------------------

void Dlg_Main::Interface_Schedule(bool on)
{
    if (on) {
        const QString row = Popup_Schedule()->text();
        Timer_Schedule()->setPeriod(ScheduleClock::periodMs(row));
        Timer_Schedule()->setRunMode(2);
        Timer_UpdateStatus()->setRunMode(2);
        Interface_UpdateStatus(ScheduleClock::scheduledText(row), 0, true);
    } else {
        Timer_Schedule()->setRunMode(0);
        Timer_UpdateStatus()->setRunMode(0);
        if (ScheduleClock::showsScheduledText(statusText()))
            Interface_UpdateStatus(GenericStatus::kStatus_Idle(), 0, true);
    }
    Elapsed = 0;
}

void Dlg_Main::Timer_Schedule_Action(WindowTimer *)
{
    if (POP3_Fetching)
        return;
    Server_Connect(POP3_MailBoxPointer, POP3_MsgSkipped, POP3_MsgDownloaded, POP3_DeletedMsgs);
    Elapsed = 0;
}

void Dlg_Main::Timer_UpdateStatus_Action(WindowTimer *)
{
    if (POP3_Fetching)
        return;
    Elapsed += 1;
    const QString left = ScheduleClock::countdown(Timer_Schedule()->period(), Elapsed);
    Interface_UpdateStatus(ScheduleClock::nextConnectionText(left), 0, true);
}
