#include "mainwindow/KeptLogView.h"

#include <functional>

#include <QEvent>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include "ui/QuietScrollBar.h"

namespace {
const QString kCrLf = QStringLiteral("\r\n");
} // namespace

namespace {
// A hidden view gathers at most this many characters; past them it takes the whole log when shown.
constexpr qsizetype kGatheredAtMost = 1024 * 1024;

class ShownWatch : public QObject {
public:
    ShownWatch(QTextEdit *view, std::function<void()> shown) : m_shown(std::move(shown))
    {
        view->installEventFilter(this);
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            m_shown();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_shown;
};
} // namespace

KeptLogView::KeptLogView() = default;
KeptLogView::~KeptLogView() = default;

void KeptLogView::add(const QString &line, const KeptLog::Appended &kept)
{
    m_pending = true;
    if (m_whole)
        return;
    if (kept.lineEndAdded)
        m_added += kCrLf;
    m_added += line;
    m_cut += kept.droppedChars - kept.droppedPairs;
    if (m_added.size() > kGatheredAtMost) {
        m_whole = true;
        m_added.clear();
        m_cut = 0;
    }
}

void KeptLogView::setView(QTextEdit *view, const KeptLog *log)
{
    m_view = view;
    m_shownWatch.reset();
    if (!m_view)
        return;
    m_view->setVerticalScrollBar(new QuietScrollBar(Qt::Vertical, m_view));
    if (log)
        m_shownWatch = std::make_unique<ShownWatch>(m_view, [this, log] { show(*log); });
}

bool KeptLogView::waitsForPace() const
{
    return m_pending && m_view && m_view->isVisible();
}

void KeptLogView::show(const KeptLog &log, Pace pace)
{
    if (!m_pending || !m_view)
        return;
    if (pace == Pace::Paced && (!m_view->isVisible() || (m_shown.isValid() && !m_shown.hasExpired(kPacedMs))))
        return;
    m_shown.start();
    // Lines added and as many cut leave the scroll bar as it was: it is looked at once, at the end.
    auto *bar = qobject_cast<QuietScrollBar *>(m_view->verticalScrollBar());
    if (bar)
        bar->hold();
    QTextDocument *document = m_view->document();
    const qsizetype noticeSize = m_viewHasNotice ? log.notice().size() + 1 : 0;
    const qsizetype shown = document->characterCount() - 1 - noticeSize;
    if (m_whole || (m_cut > 0 && m_cut >= shown)) {
        // Every line the view holds goes: the log's own lines are fewer than what was added.
        m_view->setPlainText(log.text());
    } else {
        // The cut lines lie at the top of what the view holds followed by what is added, so adding
        // first and cutting once gives what line by line edits would.
        QTextCursor end(document);
        end.movePosition(QTextCursor::End);
        end.insertText(m_added);
        if (m_cut > 0) {
            QTextCursor cut(document);
            cut.setPosition(int(noticeSize));
            cut.setPosition(int(noticeSize + m_cut), QTextCursor::KeepAnchor);
            cut.removeSelectedText();
        }
        if (log.hasNotice() && !m_viewHasNotice)
            QTextCursor(document).insertText(log.notice() + kCrLf);
    }
    m_viewHasNotice = log.hasNotice();
    m_added.clear();
    m_cut = 0;
    m_pending = false;
    m_whole = false;
    m_view->verticalScrollBar()->setValue(m_view->verticalScrollBar()->maximum());
    if (bar)
        bar->release();
}

void KeptLogView::reset(const KeptLog &log)
{
    m_added.clear();
    m_cut = 0;
    m_pending = false;
    m_whole = false;
    m_viewHasNotice = log.hasNotice();
    if (m_view)
        m_view->setPlainText(log.text());
}
