#pragma once

#include <QElapsedTimer>
#include <QString>

#include <memory>

#include "session/KeptLog.h"

class QObject;
class QTextEdit;

// The Log tab as a mirror of the window's kept log. The edits of each append are gathered and put on
// the view together when the window next shows its state, so that a burst of lines costs the view one
// layout rather than one a line, and a stream of lines one a quarter second.
class KeptLogView {
public:
    KeptLogView();
    ~KeptLogView();
    // Gives the view a scroll bar that repaints only when its slider moves; the view shows log.
    void setView(QTextEdit *view, const KeptLog *log);

    // What one append of line did to the kept log.
    void add(const QString &line, const KeptLog::Appended &kept);
    // How soon gathered edits go on the view. While a session or a dredge logs line after line, the
    // view takes them at most every kPacedMs: laying out and painting its hundreds of lines costs more
    // than the rest of the window's update.
    enum class Pace { Now, Paced };
    static constexpr int kPacedMs = 250;
    // Puts the gathered edits on the view and scrolls it to its end; paced, edits that come sooner
    // than kPacedMs after the last ones stay pending, and a hidden view (another tab in front) takes
    // them only as it is shown.
    void show(const KeptLog &log, Pace pace = Pace::Now);
    // Edits wait that a paced show will put on the view.
    bool waitsForPace() const;
    // The view shows the log whole; nothing is pending.
    void reset(const KeptLog &log);

private:
    QTextEdit *m_view = nullptr; // a control of the window that owns this
    // Text to append (CR LF pairs as the log has them), and the view's positions to cut from the top
    // below the notice (a CR LF is one position of the view's text).
    QString m_added;
    qsizetype m_cut = 0;
    bool m_viewHasNotice = false;
    bool m_pending = false;
    // More was added while the view was hidden than the log keeps: the view takes the log whole.
    bool m_whole = false;
    QElapsedTimer m_shown; // since edits last went on the view
    std::unique_ptr<QObject> m_shownWatch;
};
