#pragma once

#include <QComboBox>

// A pop-up menu of text rows. A row given as "-" is a separator, and its text reads "-". Selecting a
// row, by the user or by code, raises Change (QComboBox::currentIndexChanged).
class PopupMenu : public QComboBox {
    Q_OBJECT

public:
    explicit PopupMenu(QWidget *parent = nullptr);

    void addRow(const QString &text);
    // Rows given as one text of CR LF separated lines.
    void setInitialValue(const QString &rows);
    QString rowText(int row) const;
    int listCount() const { return count(); }
    int listIndex() const { return currentIndex(); }
    void setListIndex(int row) { setCurrentIndex(row); }
    // Text of the selected row; empty when none.
    QString text() const { return rowText(currentIndex()); }
    void deleteAllRows() { clear(); }
};
