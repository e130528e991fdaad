#pragma once

#include <functional>

#include <QListWidget>

// A field list of the export window. Each row shows a field's label and carries its code. The source
// list hands its chosen rows to a drag as text (label, TAB, code, rows joined by CR); the target list
// reorders its rows by dragging within it and reads any dropped text from outside as fields.
class ExportFieldList : public QListWidget {
    Q_OBJECT
public:
    enum class Role { Source, Target };
    ExportFieldList(Role role, QWidget *parent = nullptr);

    // The heading shown above the rows.
    void setHeading(const QString &text);
    QString heading() const;

    void addField(const QString &label, const QString &code);
    QString label(int row) const;
    QString code(int row) const;
    // The rows chosen: selected, or the current row.
    QList<int> chosenRows() const;

    // Target: dropped text from outside the list.
    std::function<void(const QString &text)> onDropText;
    // Target: rows moved within the list.
    std::function<void()> onReordered;
    // Target: Backspace or Delete.
    std::function<void()> onDeleteKey;

protected:
    QMimeData *mimeData(const QList<QListWidgetItem *> &items) const override;
    QStringList mimeTypes() const override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void updateGeometries() override;

private:
    Role m_role;
    class QHeaderView *m_header = nullptr;
    class QStandardItemModel *m_headings = nullptr;
};
