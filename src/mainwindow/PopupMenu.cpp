/*
 * Fills a combo box with text rows and separators while its signals are blocked, and reads a
 * separator back as "-".
 */
#include "mainwindow/PopupMenu.h"

PopupMenu::PopupMenu(QWidget *parent) : QComboBox(parent)
{
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
}

void PopupMenu::addRow(const QString &text)
{
    // Adding rows selects nothing: the first row of an empty menu is not chosen by itself.
    const int keep = currentIndex();
    const QSignalBlocker block(this);
    if (text == QLatin1String("-"))
        insertSeparator(count());
    else
        addItem(text);
    // In an empty menu keep is -1, which undoes the selection QComboBox makes at its first row.
    setCurrentIndex(keep);
}

void PopupMenu::setInitialValue(const QString &rows)
{
    const QSignalBlocker block(this);
    clear();
    if (rows.isEmpty())
        return;
    for (const QString &r : rows.split(QStringLiteral("\r\n")))
        addRow(r);
}

QString PopupMenu::rowText(int row) const
{
    if (row < 0 || row >= count())
        return {};
    // QComboBox marks its separators with this description; their item text is empty.
    if (itemData(row, Qt::AccessibleDescriptionRole).toString() == QLatin1String("separator"))
        return QStringLiteral("-");
    return itemText(row);
}
